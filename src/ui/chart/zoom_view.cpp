/*
 * Turns wheel, keys and mouse into changes of the visible x range, a reset, a rectangle zoom, a
 * click or a menu request. Zooming and panning read the range through VisibleX and hand a new one
 * to ShowX, so the subclass decides what is finally shown. A press either starts a pan, by storing
 * its position in m_panFrom, or goes on to Qt's handler; while m_panFrom is set, moves and the
 * next release belong to the pan. Otherwise the release decides between menu, click and rectangle.
 */
#include "ui/chart/zoom_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

namespace qelta::ui {
namespace {

constexpr double WheelZoom = 0.8;
constexpr double KeyPan = 0.1;
// A press and release this near (pixels) are a click, not a rectangle.
constexpr double MinZoomDrag = 6;

}  // namespace

ZoomView::ZoomView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  setRubberBand(QChartView::RectangleRubberBand);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void ZoomView::ZoomX(double factor, double anchor) {
  const AxisRange x = VisibleX();
  // The anchor keeps its place on screen: 0 to 100 zoomed by 0.8 around 25 becomes 5 to 85.
  ShowX({anchor - (anchor - x.min) * factor, anchor + (x.max - anchor) * factor});
}

void ZoomView::PanX(double share) {
  const AxisRange x = VisibleX();
  const double shift = (x.max - x.min) * share;
  ShowX({x.min + shift, x.max + shift});
}

void ZoomView::Clicked(QPointF) {}

void ZoomView::MenuAt(QPoint) {}

double ZoomView::XAt(QPointF pos) const {
  return chart()->mapToValue(chart()->mapFromScene(mapToScene(pos.toPoint())), MappingSeries()).x();
}

void ZoomView::wheelEvent(QWheelEvent* event) {
  if (event->angleDelta().y() == 0) return;
  ZoomX(event->angleDelta().y() > 0 ? WheelZoom : 1 / WheelZoom, XAt(event->position()));
  event->accept();
}

void ZoomView::keyPressEvent(QKeyEvent* event) {
  const AxisRange x = VisibleX();
  switch (event->key()) {
    case Qt::Key_Left:
      PanX(-KeyPan);
      break;
    case Qt::Key_Right:
      PanX(KeyPan);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomX(WheelZoom, (x.min + x.max) / 2);
      break;
    case Qt::Key_Minus:
      ZoomX(1 / WheelZoom, (x.min + x.max) / 2);
      break;
    case Qt::Key_Home:
      ResetZoom();
      break;
    default:
      QChartView::keyPressEvent(event);
      // Leaves acceptance to the base class, so unused keys can travel on to the parent.
      return;
  }
  event->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton ||
      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier))) {
    m_panFrom = event->position();
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) m_pressPos = event->position();
  QChartView::mousePressEvent(event);
}

void ZoomView::mouseMoveEvent(QMouseEvent* event) {
  if (m_panFrom) {
    const double width = chart()->plotArea().width();
    // Dragging right moves the range left so that the chart follows the mouse: 40 pixels on a plot
    // 400 wide pan by -0.1.
    if (width > 0) PanX(-(event->position().x() - m_panFrom->x()) / width);
    // Moved along with each event, since the next shift is relative to the range already panned.
    m_panFrom = event->position();
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

void ZoomView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_panFrom) {
    m_panFrom.reset();
    event->accept();
    return;
  }
  // Qt zooms out one step on a right-click; here the chart offers a menu.
  if (event->button() == Qt::RightButton) {
    MenuAt(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  auto* band = findChild<QRubberBand*>();
  // The distance is dx plus dy: 3 and 2 make a click, 4 and 3 a rectangle.
  if (event->button() == Qt::LeftButton && (event->position() - m_pressPos).manhattanLength() < MinZoomDrag) {
    // Qt's release handler is not reached on this path, so the band is hidden here.
    if (band != nullptr) band->hide();
    event->accept();
    Clicked(event->position());
    return;
  }
  // The band is Qt's; the zoom is the chart's, so that its ranges and ticks
  // are set together like every other range it shows.
  if (event->button() == Qt::LeftButton && band != nullptr && band->isVisible()) {
    band->hide();
    ZoomTo(band->geometry());
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void ZoomView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ResetZoom();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

}  // namespace qelta::ui
