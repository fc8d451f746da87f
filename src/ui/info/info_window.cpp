/*
 * Builds the program's information window entirely in its constructor: labels, a version frame and
 * a drawn picture, placed by hand in twips through the scale handed in. AddLabel creates, places
 * and fits each label, and LookLikeLink restyles two of them afterwards. The class adds no state
 * of its own.
 */
#include "ui/info/info_window.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>

#include "export/tlm_writer.h"
#include "ui/common/colours.h"
#include "ui/common/fit_text.h"
#include "ui/common/qt_text.h"
#include "ui/common/window_style.h"
#include "ui/panels/satellite_picture.h"

namespace qelta::ui {
namespace {

// Neutral texts: this program and the satellite it listens to, no person,
// no organisation. The .invalid names can never point anywhere real.
constexpr const char* CreditLine = "Telemetry beacon decoder";
constexpr const char* CallSign = "JQ1YGU";
constexpr const char* WebAddress = "qelta.invalid";
constexpr const char* MailAddress = "info@qelta.invalid";

// The parent owns the label, and the rectangle is relative to that parent: the version text at
// (120, 240) sits inside its frame, not the window. The text is fitted in the font the label has
// at this moment, so a caller that changes the font must fit again.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const TwipScale& s, QRect twips) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  Place(label, s, twips.x(), twips.y(), twips.width(), twips.height());
  FitTextWidth(label);
  return label;
}

// Changes the look alone. Font and palette are copied, altered and set back, since the label hands
// them out read-only.
void LookLikeLink(QLabel* label) {
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, FromBgr(LinkBlue));
  label->setPalette(palette);
}

}  // namespace

QString VersionText() {
  return QStringLiteral("Version ") + QLatin1String(ProgramVersion) + QStringLiteral("    (") +
         QLatin1String(ReleaseDate) + QStringLiteral(")");
}

InfoWindow::InfoWindow(const TwipScale& s, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Info"));
  setWindowTitle(QStringLiteral("Info"));
  // Positions below are absolute and no layout moves them, hence a fixed size.
  setFixedSize(s.Size(5085, 2775));
  StyleAsWindow(this);

  QLabel* title = AddLabel(this, "Label1", ToQString(ProgramTitle), s, {120, 120, 4695, 375});
  QFont big = title->font();
  big.setPointSizeF(13.5);
  title->setFont(big);
  FitTextWidth(title);
  AddLabel(this, "Label3", QString::fromLatin1(CreditLine), s, {120, 600, 3015, 255});
  QLabel* call = AddLabel(this, "Label8", QString::fromLatin1(CallSign), s, {120, 960, 735, 255});
  QFont bold = call->font();
  bold.setBold(true);
  call->setFont(bold);
  FitTextWidth(call);

  auto* versionFrame = new QGroupBox(this);
  versionFrame->setObjectName(QStringLiteral("Frame1"));
  Place(versionFrame, s, 120, 1320, 2775, 615);
  QLabel* version = AddLabel(versionFrame, "Label2", VersionText(), s, {120, 240, 2415, 255});
  version->setAlignment(Qt::AlignCenter);

  AddLabel(this, "Label6", QStringLiteral("Homepage:"), s, {120, 2040, 855, 255});
  LookLikeLink(AddLabel(this, "Label4", QString::fromLatin1(WebAddress), s, {1080, 2040, 1815, 255}));
  AddLabel(this, "Label7", QStringLiteral("e-mail:"), s, {120, 2400, 615, 255});
  LookLikeLink(AddLabel(this, "Label5", QString::fromLatin1(MailAddress), s, {1080, 2400, 1815, 255}));

  QLabel* picture = AddLabel(this, "Image1", QString(), s, {3120, 720, 1905, 1875});
  picture->setFrameShape(QFrame::Box);
  picture->setLineWidth(1);
  picture->setScaledContents(true);
  // Drawn at twice the label's width and height, then scaled down by setScaledContents; unscaled,
  // a pixmap this large would be cut off. The size is read after AddLabel has placed the label.
  picture->setPixmap(DrawSatellitePicture(picture->size() * 2));

  auto* close = new QAction(this);
  close->setObjectName(QStringLiteral("InfoClose"));
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  // A shortcut works only once its action belongs to a widget; without this line Escape would do
  // nothing.
  addAction(close);
}

}  // namespace qelta::ui
