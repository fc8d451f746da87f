/*
 * Builds the widgets of the client area and places them by twips through the given scale.
 * BuildClientArea makes the host first, because the other controls are its children or, as the
 * chart is, children of a frame on it. The result holds plain pointers, and the widgets belong to
 * their Qt parents.
 */
#include "ui/main/client_area.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/panels/channel_board.h"
#include "ui/chart/channel_chart.h"
#include "ui/common/colours.h"
#include "ui/common/elided_line_edit.h"
#include "ui/common/fit_text.h"
#include "ui/common/window_style.h"
#include "ui/panels/frame_selector.h"
#include "ui/panels/sat_time_box.h"
#include "ui/panels/satellite_picture.h"

namespace qelta::ui {
namespace {

QWidget* MakeHost(const TwipScale& s) {
  // The host has no parent yet: whoever builds the area has to take it over.
  auto* host = new QWidget;
  host->setObjectName(QStringLiteral("Form1"));
  host->setFixedSize(s.Size(ClientWidth, ClientHeight));
  StyleAsWindow(host);

  auto* line = new QFrame(host);
  line->setObjectName(QStringLiteral("Line1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 0, s.Px(13560), 2);
  return host;
}

void AddChart(ClientArea& area, const TwipScale& s) {
  area.chartFrame = new QGroupBox(area.widget);
  area.chartFrame->setObjectName(QStringLiteral("Frame1"));
  QFont bold = area.chartFrame->font();
  bold.setBold(true);
  bold.setPointSizeF(9.75);
  area.chartFrame->setFont(bold);
  // Left, top, width and height in twips: the frame ends at 5640 + 4575 = 10215, just above the
  // status row at 10320.
  Place(area.chartFrame, s, 0, 5640, 11895, 4575);

  area.chart = new ChannelChart(area.chartFrame);
  area.chart->setObjectName(QStringLiteral("MSChart1"));
  area.chart->setToolTip(QStringLiteral("graphical value"));
  QFont normal = area.chart->font();
  // A child widget takes over its parent's font, so the frame's bold has to be undone here for the
  // chart.
  normal.setBold(false);
  normal.setPointSizeF(8.25);
  area.chart->setFont(normal);
  Place(area.chart, s, 120, 240, 11655, 4095);
}

void AddPicture(QWidget* host, const TwipScale& s) {
  auto* picture = new QLabel(host);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setScaledContents(true);
  Place(picture, s, 8160, 3600, 3705, 1935);
  // The label must have its place before this, as the picture is drawn at twice the label's size
  // and then scaled down to fit it.
  picture->setPixmap(DrawSatellitePicture(picture->size() * 2));
}

void AddStatusRow(ClientArea& area, const TwipScale& s) {
  auto* caption = new QLabel(QStringLiteral("Satellite Time"), area.widget);
  caption->setObjectName(QStringLiteral("Label4"));
  Place(caption, s, 120, 10320, 1095, 255);
  FitTextWidth(caption);

  area.satTime = new SatTimeBox(area.widget);
  Place(area.satTime, s, 1200, 10320, 1695, 285);

  // Long paths keep their file name in view.
  area.status = new ElidedLineEdit(area.widget);
  area.status->setObjectName(QStringLiteral("Text4"));
  area.status->setReadOnly(true);
  area.status->setFrame(false);
  // A click can focus the line, so its text can be selected and copied, but Tab passes it by.
  area.status->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = area.status->palette();
  palette.setColor(QPalette::Base, FromBgr(WindowGrey));
  palette.setColor(QPalette::Text, FromBgr(StatusTextGrey));
  area.status->setPalette(palette);
  Place(area.status, s, 3000, 10320, 6255, 285);

  area.selector = new FrameSelector(s, area.widget);
}

}  // namespace

ClientArea BuildClientArea(const TwipScale& scale) {
  ClientArea area;
  area.widget = MakeHost(scale);
  area.board = new ChannelBoard(area.widget, scale);
  AddPicture(area.widget, scale);
  AddChart(area, scale);
  AddStatusRow(area, scale);
  return area;
}

}  // namespace qelta::ui
