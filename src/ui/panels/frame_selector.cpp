/*
 * Shows a read-only counter beside a horizontal scroll bar and keeps the two in step. The bar
 * holds the position, while m_count and m_busy decide whether it can move. User moves and MoveTo
 * go through the bar's valueChanged, which writes the counter and then emits positionChanged.
 * SetCount and SetPosition block the bar's signals and write the counter themselves, so a program
 * update does not come back as a user move.
 */
#include "ui/panels/frame_selector.h"

#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "ui/common/colours.h"
#include "ui/common/fit_text.h"

namespace qelta::ui {
namespace {

// The selector's own origin in the window; its controls are placed relative
// to it.
constexpr int OriginX = 9480;
constexpr int OriginY = 10320;

}  // namespace

FrameSelector::FrameSelector(const TwipScale& scale, QWidget* parent)
    : QWidget(parent), m_counter(new QLineEdit(this)), m_bar(new QScrollBar(Qt::Horizontal, this)) {
  setObjectName(QStringLiteral("FrameSelector"));
  Place(this, scale, OriginX, OriginY, 11895 - OriginX, 375);

  m_counter->setObjectName(QStringLiteral("Text2"));
  m_counter->setReadOnly(true);
  m_counter->setFrame(false);
  m_counter->setFocusPolicy(Qt::NoFocus);
  m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette palette = m_counter->palette();
  palette.setColor(QPalette::Base, FromBgr(WindowGrey));
  m_counter->setPalette(palette);
  Place(m_counter, scale, 9480 - OriginX, 10440 - OriginY, 975, 285);

  m_bar->setObjectName(QStringLiteral("HScroll1"));
  m_bar->setRange(1, 1);
  m_bar->setValue(1);
  m_bar->setEnabled(false);
  // Its arrow keys step a frame once a click has given it the focus.
  // Right and Down step forward (a scroll bar's keys go the other way).
  m_bar->setFocusPolicy(Qt::StrongFocus);
  m_bar->setInvertedControls(false);
  Place(m_bar, scale, 10560 - OriginX, 10320 - OriginY, 1335, 375);
  connect(m_bar, &QScrollBar::valueChanged, this, [this](int position) {
    WriteCounter();
    emit positionChanged(position);
  });
}

void FrameSelector::SetCount(int count) {
  const int old = m_bar->value();
  // With a count of 10, an old position of 25 becomes 10, 4 stays 4, and the 0 of an empty
  // selector becomes 1.
  const int position = count == 0 ? 0 : old < 1 ? 1 : std::min(old, count);
  m_count = count;
  {
    // setRange can already change the value by clamping it, so it needs the blocker as much as
    // setValue does.
    const QSignalBlocker quiet(m_bar);
    m_bar->setRange(count > 0 ? 1 : 0, count);
    m_bar->setValue(position);
    // A page is a twentieth of the records but at least one: 200 give 10, 15 give 1.
    m_bar->setPageStep(std::max(1, count / 20));
  }
  m_bar->setEnabled(!m_busy && count > 0);
  WriteCounter();
}

int FrameSelector::Position() const { return m_bar->value(); }

void FrameSelector::MoveTo(int position) {
  // std::clamp needs a lower bound no greater than the upper, so a count of 0 must leave here.
  if (m_busy || m_count == 0) return;
  m_bar->setValue(std::clamp(position, 1, m_count));
}

void FrameSelector::SetPosition(int position) {
  {
    const QSignalBlocker quiet(m_bar);
    m_bar->setValue(position);
  }
  WriteCounter();
}

void FrameSelector::SetBusy(bool busy) {
  m_busy = busy;
  m_bar->setEnabled(!busy && m_count > 0);
}

void FrameSelector::WriteCounter() {
  SetCounterText(m_counter, QStringLiteral("#%1 / %2").arg(m_bar->value()).arg(m_count));
}

}  // namespace qelta::ui
