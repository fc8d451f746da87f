/*
 * Builds the channel panels on a host widget and keeps a copy of each row's control pointers in an
 * array indexed by channel number, so that captions, values and highlighting reach a channel
 * whichever panel holds it. The constructor fills that array and the other methods read it through
 * Row. Clicks in the panels are passed on as the board's own channelClicked.
 */
#include "ui/panels/channel_board.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cassert>

#include "format/value_forms.h"
#include "ui/panels/channel_panel.h"
#include "ui/common/colours.h"
#include "ui/common/fit_text.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

void SetBackground(QLineEdit* box, std::uint32_t bgr) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, FromBgr(bgr));
  box->setPalette(palette);
}

}  // namespace

ChannelBoard::ChannelBoard(QWidget* host, const TwipScale& scale) : QObject(host) {
  for (const PanelPlace& place : PanelPlaces()) {
    auto* panel = new ChannelPanel(place, scale, host);
    for (const auto& [channel, row] : panel->Rows()) m_rows[static_cast<std::size_t>(channel)] = row;
    connect(panel, &ChannelPanel::channelClicked, this, &ChannelBoard::channelClicked);
    m_panels.push_back(panel);
  }
  // A channel absent from the layout table would keep the null pointers that m_rows starts with,
  // and the loops over all channels would then dereference them.
  for (const ChannelRow& row : m_rows) {
    assert(row.value != nullptr && "every channel needs a row in the layout table");
    (void)row;
  }
}

void ChannelBoard::FillCaptions() {
  for (int ch = 0; ch < ChannelCount; ++ch) {
    const ChannelLabel& label = Channel(ch).label;
    Row(ch).caption->setText(ToQString(label.Name));
    Row(ch).unit->setText(ToQString(label.Unit));
    FitTextWidth(Row(ch).caption);
    FitTextWidth(Row(ch).unit);
  }
}

void ChannelBoard::ShowValues(const TelemetryRecord& record, char decimalSeparator) {
  for (int ch = 0; ch < ChannelCount; ++ch) {
    const double value = record.Value[static_cast<std::size_t>(ch)];
    SetFittedText(Row(ch).value, ToQString(DisplayText(value, Channel(ch).display, decimalSeparator)));
  }
}

// Both ends are included: 4 and 7 empty four boxes, and a first channel above the last empties
// none.
void ChannelBoard::ClearValues(int firstChannel, int lastChannel) {
  for (int ch = firstChannel; ch <= lastChannel; ++ch) Row(ch).value->clear();
}

QString ChannelBoard::ValueText(int channel) const { return Row(channel).value->text(); }

// Repaints every box, so the earlier highlight need not be remembered; a number that matches no
// channel, such as -1, leaves them all white.
void ChannelBoard::Highlight(int channel) {
  for (int ch = 0; ch < ChannelCount; ++ch) {
    SetBackground(Row(ch).value, ch == channel ? HighlightYellow : ValueWhite);
  }
}

void ChannelBoard::Select(int channel) { Row(channel).option->click(); }

const ChannelRow& ChannelBoard::Row(int channel) const { return m_rows[static_cast<std::size_t>(channel)]; }

}  // namespace qelta::ui
