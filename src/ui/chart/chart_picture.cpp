/*
 * Draws a chart view under a wrapped title into a PNG or SVG file, and builds the file name,
 * dialog and range text that go with it. SaveChartPicture chooses the writer from the path's
 * ending; both writers size their canvas with PictureSize and draw through Paint, so the two
 * formats share one layout. The title's height is measured afresh at each use from the view's
 * width and font, so neither the view nor the title may change during a save.
 */
#include "ui/chart/chart_picture.h"

#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "format/column_name.h"
#include "format/utc_time.h"
#include "format/value_forms.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

constexpr int TitleHeight = 28;  // one line
constexpr int TitleIndent = 8;
// Measuring and drawing must use the same flags, or the strip would not fit the text as it wraps.
constexpr int TitleFlags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap;

QFont TitleFont(const QChartView* view) {
  QFont font = view->font();
  font.setBold(true);
  return font;
}

// The title's strip: a line, or as many as a long title (four channels and
// an archive's path) wraps to, so that none of it is cut off.
QRect TitleRect(const QChartView* view, const QString& titleLine) {
  const QRect line(TitleIndent, 0, view->width() - 2 * TitleIndent, TitleHeight);
  const QRect needed = QFontMetrics(TitleFont(view)).boundingRect(line, TitleFlags, titleLine);
  // Half of TitleHeight is added as padding: text 10 high keeps the strip at 28, while text 48
  // high makes it 48 + 14 = 62.
  return {line.topLeft(), QSize(line.width(), std::max(TitleHeight, needed.height() + TitleHeight / 2))};
}

QSize PictureSize(const QChartView* view, const QString& titleLine) {
  return {view->width(), view->height() + TitleRect(view, titleLine).height()};
}

void Paint(QPainter& painter, QChartView* view, const QString& titleLine) {
  const QRect title = TitleRect(view, titleLine);
  // A new QImage starts with undefined pixels, so the whole canvas is filled before anything is
  // drawn.
  painter.fillRect(QRect(QPoint(0, 0), PictureSize(view, titleLine)), Qt::white);
  painter.setFont(TitleFont(view));
  painter.setPen(Qt::black);
  painter.drawText(title, TitleFlags, titleLine);
  // The scene, not the widget's pixels: in SVG the lines stay lines.
  view->render(&painter, QRectF(0, title.height(), view->width(), view->height()), view->viewport()->rect());
}

bool WritePng(QChartView* view, const QString& titleLine, QSaveFile& file) {
  QImage image(PictureSize(view, titleLine), QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  Paint(painter, view, titleLine);
  // Painting has to be finished before the image is encoded.
  painter.end();
  return image.save(&file, "PNG");
}

bool WriteSvg(QChartView* view, const QString& titleLine, QSaveFile& file) {
  QSvgGenerator svg;
  svg.setOutputDevice(&file);
  svg.setSize(PictureSize(view, titleLine));
  // With the view box equal to the size, one SVG unit is one pixel of the view, as Paint expects.
  svg.setViewBox(QRect(QPoint(0, 0), PictureSize(view, titleLine)));
  svg.setTitle(titleLine);
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  Paint(painter, view, titleLine);
  // The generator writes the document to the file when painting ends, so this must come before the
  // caller commits.
  return painter.end();
}

}  // namespace

PictureFormat PictureFormatOf(const QString& path) {
  return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ? PictureFormat::Svg : PictureFormat::Png;
}

QString WithSuffix(const QString& path, PictureFormat format) {
  const QString suffix = format == PictureFormat::Svg ? QStringLiteral(".svg") : QStringLiteral(".png");
  return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

QString SaveChartPicture(QChartView* view, const QString& titleLine, const QString& path) {
  QSaveFile file(path);
  // Both places are filled in one pass, so a "%2" within the path is left as it is.
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write '%1': %2").arg(path, file.errorString());
  const bool drawn =
      PictureFormatOf(path) == PictureFormat::Svg ? WriteSvg(view, titleLine, file) : WritePng(view, titleLine, file);
  // Until commit succeeds the data sits in a temporary file, so a failed drawing leaves an
  // existing picture at path untouched.
  if (!drawn || !file.commit()) {
    file.cancelWriting();
    return QStringLiteral("cannot write '%1': %2").arg(path, file.errorString());
  }
  return QStringLiteral("chart saved as '%1'").arg(path);
}

QString RangeText(const TimeScale& scale, AxisRange range, const QString& countName) {
  const double from = scale.ToMs(range.min), to = scale.ToMs(range.max);
  switch (scale.kind) {
    case TimeKind::Reception:
      return QStringLiteral("%1 to %2")
          .arg(ToQString(UtcTime(std::llround(from))), ToQString(UtcTime(std::llround(to))));
    case TimeKind::Satellite:
      // Milliseconds become whole seconds, rounded to the nearest: 1499 gives 1 and 1500 gives 2.
      return QStringLiteral("satellite time %1 to %2")
          .arg(ToQString(FormatSatTime(std::llround(from / 1000))), ToQString(FormatSatTime(std::llround(to / 1000))));
    default:
      // Rounding inwards names only whole counts in view: 2.3 to 7.8 reads as 3 to 7.
      return QStringLiteral("%1 %2 to %3")
          .arg(countName, ToQString(IntegerForm(std::ceil(range.min))), ToQString(IntegerForm(std::floor(range.max))));
  }
}

QString SuggestedPicturePath(const QString& source, const QStringList& subjects, PictureFormat format) {
  const QFileInfo file(source);
  const bool beside = !source.isEmpty() && file.isFile();
  QStringList parts;
  // Only the last extension is dropped: "pass.a.db" gives "pass.a".
  if (beside) parts << file.completeBaseName();
  for (const QString& subject : subjects) {
    const QString name = subject.section(QLatin1Char('['), 0, 0);
    const std::string column = ColumnName(name.toStdString());
    // A subject that yields no column name is skipped, so no stray hyphen is joined in.
    if (!column.empty()) parts << QString::fromStdString(column);
  }
  if (parts.isEmpty()) parts << QStringLiteral("chart");
  const QString folder = beside ? file.absolutePath() : QDir::homePath();
  const QString suffix = format == PictureFormat::Svg ? QStringLiteral(".svg") : QStringLiteral(".png");
  return QDir(folder).filePath(parts.join(QLatin1Char('-')) + suffix);
}

QString PictureFilter() { return QStringLiteral("PNG Images (*.png);;SVG Images (*.svg)"); }

QString AskForPicturePath(QWidget* parent, const QString& suggested) {
  // This text must match an entry of PictureFilter exactly to be preselected.
  QString filter = PictureFormatOf(suggested) == PictureFormat::Svg ? QStringLiteral("SVG Images (*.svg)")
                                                                    : QStringLiteral("PNG Images (*.png)");
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Save chart as PNG or SVG"), suggested, PictureFilter(),
                                      &filter, QFileDialog::DontUseNativeDialog);
}

}  // namespace qelta::ui
