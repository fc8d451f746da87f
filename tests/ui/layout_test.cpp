// The main window's layout: the client area's size and where each control
// sits, in twips converted at the screen's scale.

#include <QLabel>
#include <QRadioButton>
#include <map>

#include "ui/panels/panel_layout.h"
#include "ui/common/twips.h"
#include "window_fixture.h"

namespace qelta::uitest {
namespace {

// Positions count from the client area's corner even for controls inside a panel. Option1_0 is at
// y 480 here, which is 360 below the top of its panel at 120.
struct Placed {
  const char* name;
  int x, y, width, height;  // twips in the client area
};

// Value boxes are 240 high, not 285: see ValueHeight.
constexpr Placed Controls[] = {
    {"ROM", 0, 120, 3975, 3255},
    {"Frame2", 4080, 120, 7815, 2175},
    {"Frame3", 0, 3480, 3975, 2055},
    {"Frame4", 4080, 2400, 3975, 3135},
    {"Frame5", 8160, 2400, 3735, 1095},
    {"Frame1", 0, 5640, 11895, 4575},
    {"MSChart1", 120, 5880, 11655, 4095},
    {"Image1", 8160, 3600, 3705, 1935},
    {"Label4", 120, 10320, 1095, 255},
    {"Text5", 1200, 10320, 1695, 285},
    {"Text4", 3000, 10320, 6255, 285},
    {"Text2", 9480, 10440, 975, 285},
    {"HScroll1", 10560, 10320, 1335, 375},
    // A ROM row, the right column of Temperature, a wide unit of Sensor,
    // Voltage's own columns.
    {"Option1_0", 240, 480, 255, 255},
    {"Label1_0", 600, 480, 1935, 255},
    {"Text1_0", 2520, 480, 735, 240},
    {"Label2_0", 3360, 480, 375, 255},
    {"Option1_36", 8400, 480, 255, 255},
    {"Label1_36", 8760, 480, 1815, 255},
    {"Text1_36", 10560, 480, 735, 240},
    {"Label2_36", 11400, 480, 375, 255},
    {"Text1_7", 2520, 2880, 735, 240},
    {"Label2_29", 7440, 3840, 495, 255},
    {"Text1_35", 6600, 4920, 735, 240},
    {"Label1_23", 8760, 2760, 1815, 255},
    {"Text1_23", 10560, 2760, 735, 240},
    {"Label2_24", 11400, 3000, 375, 255},
    {"Text1_22", 2520, 5040, 735, 240},
    // Channel 3's row, beyond the right edge.
    {"Option1_3", 12840, 5640, 255, 255},
    {"Label1_3", 13200, 5640, 1935, 255},
    {"Text1_3", 15120, 5640, 735, 240},
    {"Label2_3", 16560, 5640, 375, 255},
};

class LayoutTest : public WindowTest {
 protected:
  QWidget* Client() const { return window->centralWidget(); }
  // Maps the widget's corner up through its parents, so a control in a panel can be compared with
  // the table directly. The widget must be a descendant of the central widget.
  QRect InClient(const QWidget* w) const { return QRect(w->mapTo(Client(), QPoint(0, 0)), w->size()); }
  ui::TwipScale scale = ui::TwipScale::ForScreen();
};

TEST_F(LayoutTest, ClientAreaHasItsFixedSize) {
  EXPECT_EQ(Client()->size(), scale.Size(11955, 10755));
  window->adjustSize();
  // Equal limits leave the user no size to drag to, and they must still hold after adjustSize has
  // asked the layout for its own size.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(LayoutTest, ControlsSitWhereTheLayoutPutsThem) {
  for (const Placed& c : Controls) {
    const QWidget* w = Find<QWidget>(QString::fromLatin1(c.name));
    // Goes on to the next control, so one missing name does not hide misplaced controls further
    // down the table.
    if (w == nullptr) continue;
    const QRect expected = scale.Rect(c.x, c.y, c.width, c.height);
    const QRect actual = InClient(w);
    // Positions inside panels are rounded twice.
    EXPECT_LE((actual.topLeft() - expected.topLeft()).manhattanLength(), 2) << c.name;
    // The two differences share one allowance of 2 pixels: one pixel off in both width and height
    // passes, two in one and one in the other does not.
    EXPECT_LE(std::abs(actual.width() - expected.width()) + std::abs(actual.height() - expected.height()), 2) << c.name;
  }
}

TEST_F(LayoutTest, ChannelThreesRowLiesOutsideTheClientArea) {
  for (const char* control : {"Option1", "Label1", "Text1", "Label2"}) {
    const QWidget* w = Find<QWidget>(QStringLiteral("%1_3").arg(QLatin1String(control)));
    // The row starts at x 12840 while the client area is 11955 wide, so even its leftmost control,
    // the option button, is wholly past the edge.
    EXPECT_FALSE(Client()->rect().intersects(InClient(w))) << control;
  }
}

TEST_F(LayoutTest, EveryChannelHasOneRowInThePanelItsCatalogueEntryNames) {
  // Channels without a panel are expected too: their rows exist, in a parent of their own named
  // HiddenRows.
  const std::map<Panel, QString> frameOf = {{Panel::Rom, "ROM"},        {Panel::Temperature, "Frame2"},
                                            {Panel::Current, "Frame3"}, {Panel::Sensor, "Frame4"},
                                            {Panel::Voltage, "Frame5"}, {Panel::None, "HiddenRows"}};
  // Counts the rows for each channel. A channel that no panel lists reads as 0 and one listed
  // twice as 2, so both fail the check for 1 below.
  std::map<int, int> rows;
  for (const ui::PanelPlace& panel : ui::PanelPlaces()) {
    for (const ui::RowPlace& row : panel.rows) {
      ++rows[row.channel];
      // Checks the placement table against the catalogue; the second loop then checks that the
      // widgets were really built in that panel.
      EXPECT_EQ(panel.panel, Channel(row.channel).panel) << row.channel;
    }
  }
  for (int ch = 0; ch < ChannelCount; ++ch) {
    EXPECT_EQ(rows[ch], 1) << ch;
    const auto* option = Find<QRadioButton>(QStringLiteral("Option1_%1").arg(ch));
    // A panel that is not in the map makes at() throw, so a new kind of panel needs an entry
    // above.
    EXPECT_EQ(option->parentWidget()->objectName(), frameOf.at(Channel(ch).panel)) << ch;
    // The caption is a label of its own, Label1, so text on the button would show it twice or
    // overlap it.
    EXPECT_TRUE(option->text().isEmpty());
  }
}

TEST_F(LayoutTest, CaptionsAndUnitsAreNotCutOff) {
  for (int ch = 0; ch < ChannelCount; ++ch) {
    for (const char* control : {"Label1", "Label2"}) {
      const auto* label = Find<QLabel>(QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(ch));
      // Spaces at either end are left out of the measure, as losing them cuts off nothing that can
      // be seen. The width is that of the font in use on the machine running the test.
      const int needed = label->fontMetrics().horizontalAdvance(label->text().trimmed());
      // Compared with the contents rectangle, which leaves out the label's frame and margins,
      // where text is not drawn.
      EXPECT_LE(needed, label->contentsRect().width()) << control << " " << ch;
    }
  }
}

}  // namespace
}  // namespace qelta::uitest
