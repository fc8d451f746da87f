/*
 * Shows a load's frames in a table with a filter box above and a summary below. SetLoad hands the
 * list to the model and keeps the report, from which the filter's counts and the summary are
 * written. Each filter item carries a number that FilterOf turns into the model's filter when the
 * user picks it. Double-clicking a beacon asks, by signal, for its record to be shown.
 */
#include "ui/frames/frames_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"
#include "ui/frames/frame_table_model.h"

namespace qelta::ui {
namespace {

// Filter items carry these, or a verdict's number.
constexpr int AllFrames = -1;
// Both are negative, while a verdict's number also serves as an index into byVerdict, so they
// cannot be mistaken for one another.
constexpr int RejectedFrames = -2;

FrameFilter FilterOf(int data) {
  if (data == AllFrames) return {};
  // Beacon only fills the field here; the Rejected kind does not read it.
  if (data == RejectedFrames) return {FrameFilter::Kind::Rejected, FrameVerdict::Beacon};
  return {FrameFilter::Kind::Verdict, static_cast<FrameVerdict>(data)};
}

// Widths fixed from sample texts: measuring every row of a long log would
// take seconds.
void SetColumnWidths(QTableView* table) {
  const QFontMetrics metrics(table->font());
  const auto width = [&metrics](const char* sample) {
    // The 16 pixels are room beside the text for the cell's own padding.
    return metrics.horizontalAdvance(QString::fromLatin1(sample)) + 16;
  };
  table->setColumnWidth(FrameTableModel::Number, width("99999999"));
  table->setColumnWidth(FrameTableModel::Offset, width("9999999999"));
  table->setColumnWidth(FrameTableModel::Received, width("2000-00-00 00:00:00.000"));
  table->setColumnWidth(FrameTableModel::Source, width("WWWWWW-15"));
  table->setColumnWidth(FrameTableModel::Length, width("Length"));
  // Verdict, the last column, gets no width of its own and takes what the others leave.
  table->horizontalHeader()->setStretchLastSection(true);
}

QTableView* MakeTable(FrameTableModel* model, QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setObjectName(QStringLiteral("FramesTable"));
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  // Rows of one height: the view then never measures rows it does not show.
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  SetColumnWidths(table);
  return table;
}

}  // namespace

// MakeTable uses m_model, so the class must declare m_model before m_table: members are
// initialised in the order of declaration, not of this list.
FramesWindow::FramesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_model(new FrameTableModel(this)),
      m_table(MakeTable(m_model, this)),
      m_filter(new QComboBox(this)),
      m_summary(new QLabel(this)) {
  setObjectName(QStringLiteral("FramesWindow"));
  setWindowTitle(QStringLiteral("Frames"));
  m_filter->setObjectName(QStringLiteral("FramesFilter"));
  m_filter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_summary->setObjectName(QStringLiteral("FramesSummary"));
  m_summary->setWordWrap(true);
  m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  WriteFilterItems();

  auto* filterRow = new QHBoxLayout;
  auto* filterLabel = new QLabel(QStringLiteral("Show:"), this);
  filterLabel->setBuddy(m_filter);
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(m_filter);
  filterRow->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filterRow);
  layout->addWidget(m_table);
  layout->addWidget(m_summary);
  resize(720, 480);

  // Connected after the box has been filled and the layout built, so OnFilterChosen runs only for
  // later changes.
  connect(m_filter, &QComboBox::currentIndexChanged, this, &FramesWindow::OnFilterChosen);
  connect(m_table, &QTableView::doubleClicked, this, &FramesWindow::OnDoubleClicked);
}

void FramesWindow::SetLoad(std::shared_ptr<const FrameList> frames, const LoadReport& report, const QString& logName) {
  // The report and name are stored first because both Write methods below read them, and the model
  // gets its frames before WriteSummary asks for its row count.
  m_report = report;
  m_logName = logName;
  m_model->SetFrames(std::move(frames));
  // A log without reception times would show an empty column.
  m_table->setColumnHidden(FrameTableModel::Received, !m_model->HasReceptionTimes());
  WriteFilterItems();
  WriteSummary();
}

void FramesWindow::WriteFilterItems() {
  // The choice is remembered by the item's data, since the items are about to be rebuilt. The very
  // first call finds an empty box, with index -1, and falls back to all frames.
  const int chosen = m_filter->currentIndex() < 0 ? AllFrames : m_filter->currentData().toInt();
  // Clearing and refilling would signal index changes, and each would reset the model through
  // OnFilterChosen, losing the selection that a growing list is meant to keep. The model's filter
  // needs no update, as the same choice is selected again below.
  const QSignalBlocker quiet(m_filter);
  m_filter->clear();
  const auto item = [this](const QString& words, std::uint64_t count, int data) {
    m_filter->addItem(QStringLiteral("%1 (%2)").arg(words).arg(count), data);
  };
  item(QStringLiteral("all frames"), m_report.framesRead, AllFrames);
  item(QStringLiteral("beacons"), m_report.beacons, static_cast<int>(FrameVerdict::Beacon));
  item(QStringLiteral("rejected"), m_report.Rejected(), RejectedFrames);
  // Starts at 1 because beacons have their item above. Verdicts with a count of 0 are listed too,
  // so an earlier choice is found again even when the new load has no such frames.
  for (int v = 1; v < FrameVerdictCount; ++v) {
    item(ToQString(Describe(static_cast<FrameVerdict>(v))), m_report.byVerdict[static_cast<std::size_t>(v)], v);
  }
  // findData returns -1 for a missing value; item 0 is all frames.
  m_filter->setCurrentIndex(std::max(0, m_filter->findData(chosen)));
}

void FramesWindow::OnFilterChosen() {
  // The filter goes in first, as the summary counts the rows it leaves. Setting it resets the
  // model, so the table's selection is lost.
  m_model->SetFilter(FilterOf(m_filter->currentData().toInt()));
  WriteSummary();
}

void FramesWindow::WriteSummary() {
  QString text = ToQString(LoadSummary(m_report));
  if (!m_logName.isEmpty()) text = m_logName + QStringLiteral(": ") + text;
  // The count comes from the model and so tells the rows really listed, for example "; 12 shown".
  if (m_filter->currentData().toInt() != AllFrames) text += QStringLiteral("; %1 shown").arg(m_model->rowCount());
  m_summary->setText(text);
}

void FramesWindow::OnDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  const FrameEntry& entry = m_model->EntryAt(index.row());
  // Only a beacon has a record to go to; double-clicking a rejected frame does nothing.
  if (entry.IsBeacon()) emit recordRequested(static_cast<int>(entry.detail));
}

}  // namespace qelta::ui
