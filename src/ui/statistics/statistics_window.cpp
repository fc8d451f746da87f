/*
 * Shows one table row per channel and a line saying how many records were summed up. SetStatistics
 * keeps a copy of the figures and has WriteRow rebuild each row, with blank values when there are
 * no records. OnDoubleClicked later looks in that copy for the record of the extreme that was
 * clicked, so table and copy must change together.
 */
#include "ui/statistics/statistics_window.h"

#include <QHeaderView>
#include <QScreen>
#include <algorithm>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "format/value_forms.h"
#include "ui/common/qt_text.h"

namespace qelta::ui {
namespace {

QTableWidgetItem* Cell(const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  // Flags without ItemIsEditable keep the cell read-only, yet it can be selected.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QString Trimmed(std::string_view text) { return ToQString(text).trimmed(); }

QTableWidget* MakeTable(QWidget* parent) {
  auto* table = new QTableWidget(ChannelCount, StatisticsWindow::ColumnCount, parent);
  table->setObjectName(QStringLiteral("StatisticsTable"));
  table->setHorizontalHeaderLabels({QStringLiteral("Ch"), QStringLiteral("Channel"), QStringLiteral("Minimum"),
                                    QStringLiteral("at record"), QStringLiteral("Maximum"), QStringLiteral("at record"),
                                    QStringLiteral("Mean"), QStringLiteral("Unit")});
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have one fixed height, which lets the constructor work out the table's height: a font 16
  // pixels high gives rows of 22.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionBehavior(QAbstractItemView::SelectItems);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  return table;
}

}  // namespace

StatisticsWindow::StatisticsWindow(char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_decimalSeparator(decimalSeparator),
      m_table(MakeTable(this)),
      m_summary(new QLabel(this)) {
  setObjectName(QStringLiteral("StatisticsWindow"));
  setWindowTitle(QStringLiteral("Statistics"));
  m_summary->setObjectName(QStringLiteral("StatisticsSummary"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_table);
  layout->addWidget(m_summary);
  // Fills in names, units and the summary text first, because the size worked out below asks the
  // header and the label for their hints.
  SetStatistics({});
  // All 39 rows in view where the screen is tall enough.
  const int rowsHeight = m_table->verticalHeader()->defaultSectionSize() * ChannelCount;
  // Four label heights leave space for the summary and what surrounds it. With rows of 22, a
  // header of 24 and a label of 16, that is 858 + 24 + 64 = 946 pixels; a screen with 1000
  // available allows 900, so the window opens at 900.
  const int wanted = rowsHeight + m_table->horizontalHeader()->sizeHint().height() + 4 * m_summary->sizeHint().height();
  const int room = screen() != nullptr ? screen()->availableGeometry().height() * 9 / 10 : wanted;
  resize(660, std::min(wanted, room));
  connect(m_table, &QTableWidget::cellDoubleClicked, this, &StatisticsWindow::OnDoubleClicked);
}

void StatisticsWindow::SetStatistics(const LoadStatistics& statistics) {
  m_statistics = statistics;
  const bool any = statistics.records > 0;
  for (int ch = 0; ch < ChannelCount; ++ch)
    WriteRow(ch, any ? &statistics.channels[static_cast<std::size_t>(ch)] : nullptr);
  m_table->resizeColumnsToContents();
  m_summary->setText(any ? QStringLiteral("over %1 records").arg(statistics.records) : QStringLiteral("no records"));
}

// Null statistics leave the name and unit but blank the figures. The table owns its items, and
// setItem deletes the one it replaces, so rows can be rewritten freely.
void StatisticsWindow::WriteRow(int channel, const ChannelStatistics* statistics) {
  const ChannelInfo& info = Channel(channel);
  const auto value = [&](double v) {
    return statistics ? ToQString(DisplayText(v, info.display, m_decimalSeparator)) : QString();
  };
  const auto record = [&](std::size_t n) { return statistics ? QStringLiteral("#%1").arg(n) : QString(); };
  // Stands in when statistics is null, so that s can be read below; value and record then ignore
  // what they are passed and return an empty text.
  const ChannelStatistics none;
  const ChannelStatistics& s = statistics ? *statistics : none;
  m_table->setItem(channel, Number, Cell(QString::number(channel), true));
  m_table->setItem(channel, Name, Cell(Trimmed(info.label.Name), false));
  m_table->setItem(channel, Minimum, Cell(value(s.minimum), true));
  m_table->setItem(channel, MinimumRecord, Cell(record(s.minimumRecord), true));
  m_table->setItem(channel, Maximum, Cell(value(s.maximum), true));
  m_table->setItem(channel, MaximumRecord, Cell(record(s.maximumRecord), true));
  m_table->setItem(channel, Mean, Cell(value(s.mean), true));
  m_table->setItem(channel, Unit, Cell(Trimmed(info.label.Unit), false));
}

void StatisticsWindow::OnDoubleClicked(int row, int column) {
  // Without records the stored record numbers mean nothing, and the row must be a channel before
  // it serves as an index.
  if (m_statistics.records == 0 || row < 0 || row >= ChannelCount) return;
  const ChannelStatistics& s = m_statistics.channels[static_cast<std::size_t>(row)];
  // The value and its record number act alike; a double-click in the other columns asks for
  // nothing.
  if (column == Minimum || column == MinimumRecord) emit recordRequested(static_cast<int>(s.minimumRecord));
  if (column == Maximum || column == MaximumRecord) emit recordRequested(static_cast<int>(s.maximumRecord));
}

}  // namespace qelta::ui
