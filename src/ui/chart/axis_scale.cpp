#include "ui/chart/axis_scale.h"

#include <QValueAxis>
#include <algorithm>

namespace qelta::ui {

void SetAxisScale(QValueAxis* axis, AxisRange range, int targetTicks, TickForm form) {
  double step = NiceStep(std::max(range.max - range.min, 1e-9) / targetTicks);
  if (form != TickForm::Fraction) step = std::max(step, 1.0);
  // Hex labels are unsigned: a view reaching below zero is labelled in
  // decimal rather than wrapped around.
  if (form == TickForm::Hex && range.min <= -step) form = TickForm::Whole;
  axis->setTickType(QValueAxis::TicksFixed);
  axis->setRange(range.min, range.max);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setLabelFormat(form == TickForm::Hex ? QStringLiteral("%X") : QStringLiteral("%.%1f").arg(StepDecimals(step)));
  axis->setTickType(QValueAxis::TicksDynamic);
}

}  // namespace qelta::ui
