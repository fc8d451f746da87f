// A line too long for its place: what it leaves out, so that what happened,
// where and why stay in view with the file's name.

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "ui/common/elided_line_edit.h"

namespace qelta::uitest {
namespace {

// A single character, U+2026, held as a QString so that it can stand in the lists of kept parts
// and be doubled in the check for neighbouring marks.
const QString Ellipsis(QChar(0x2026));

// Each case gives a text and a width in pixels, then checks that the result fits and still holds
// the listed parts in order. What lies between two parts is left open, so a case does not fix
// exactly how much of a folder name survives.
TEST(ElidedText, LeavesOutTheFoldersOfItsPathsFirst) {
  // The same metrics measure the case widths and are passed to ElidedText, so the cases do not
  // depend on one particular font.
  const QFontMetrics metrics(QApplication::font());
  const QString recording = QStringLiteral(
      "waiting for the TNC at 127.0.0.1:8001: connection refused; recording to "
      "/home/op/passes/a-rather-long-folder-name-for-this-station/JQ1YGU-20261214-020506Z.kss");
  // The quoted path has blanks in its folder names and text after it, so neither a blank nor the
  // end of the line marks where it stops.
  const QString refused = QStringLiteral(
      "archive settings not changed (the archive stays '/home/op/my archives/of the whole mission/archive.sqlite'): "
      "an SQLite database but not a QELTA archive; left unchanged");
  const QString twoPaths = QStringLiteral(
      "archive settings not changed: archive '/proc/nowhere/archive.sqlite': nothing can be made in '/proc' (No "
      "such file or directory); the archive stays '/home/op/.local/share/qelta/archive.sqlite'");
  // Without a slash there are no folders to leave out.
  const QString noPath = QStringLiteral("connected to 127.0.0.1:8001: 12 beacons, 40 frames, 3 cut short, 0 lost");
  struct Case {
    const char* what;
    QString text;
    int width;
    QStringList kept;  // whole in what is shown, in this order
  };
  // Multiplied before dividing: in integers, 2 / 3 on its own would be 0.
  const int narrow = metrics.horizontalAdvance(recording) * 2 / 3;
  const Case cases[] = {
      {"fits", noPath, metrics.horizontalAdvance(noPath), {noPath}},
      {"a path at the end",
       recording,
       narrow,
       {QStringLiteral("waiting for the TNC at 127.0.0.1:8001: connection refused; recording to /"), Ellipsis,
        QStringLiteral("JQ1YGU-20261214-020506Z.kss")}},
      {"the start of the file's name too",
       recording,
       metrics.horizontalAdvance(
           QStringLiteral("waiting for the TNC at 127.0.0.1:8001: connection refused; recording to ……20506Z.kss")),
       {QStringLiteral("waiting for the TNC at 127.0.0.1:8001: connection refused; recording to "), Ellipsis,
        QStringLiteral("0506Z.kss")}},
      {"a quoted path with blanks",
       refused,
       metrics.horizontalAdvance(refused) * 7 / 8,
       {QStringLiteral("archive settings not changed (the archive stays '/"), Ellipsis,
        QStringLiteral("archive.sqlite'): an SQLite database but not a QELTA archive; left unchanged")}},
      {"two paths, both",
       twoPaths,
       metrics.horizontalAdvance(QStringLiteral(
           "archive settings not changed: archive '…/archive.sqlite': nothing can be made in '/proc' (No such file or "
           "directory); the archive stays '…/archive.sqlite'")),
       {QStringLiteral("archive settings not changed: archive '"), Ellipsis,
        QStringLiteral("/archive.sqlite': nothing can be made in '/proc' (No such file or directory); the archive "
                       "stays '"),
        Ellipsis, QStringLiteral("/archive.sqlite'")}},
      {"no path", noPath, metrics.horizontalAdvance(noPath) / 2, {QStringLiteral("connected"), Ellipsis}},
      {"no room for the path",
       recording,
       metrics.horizontalAdvance(QStringLiteral("waiting for the TNC at 127.0.0.1:8001: connection refused; record")),
       {QStringLiteral("waiting for the TNC at 127.0.0.1:8001: connection refused; "), Ellipsis}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shown = ui::ElidedText(metrics, c.text, c.width);
    EXPECT_LE(metrics.horizontalAdvance(shown), c.width) << shown.toStdString();
    // Two cuts that meet must show as one mark.
    EXPECT_FALSE(shown.contains(Ellipsis + Ellipsis)) << shown.toStdString();
    qsizetype at = 0;
    for (const QString& part : c.kept) {
      // The search starts behind the previous part, so listing Ellipsis twice demands two separate
      // marks. With "connected" found at 0, the mark must come at index 9 or later.
      const qsizetype found = shown.indexOf(part, at);
      // A missing part gives -1, which is below any start position; the assertion then ends the
      // whole test, skipping the remaining cases.
      ASSERT_GE(found, at) << "'" << part.toStdString() << "' in '" << shown.toStdString() << "'";
      at = found + part.size();
    }
  }
}

}  // namespace
}  // namespace qelta::uitest
