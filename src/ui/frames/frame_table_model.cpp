/*
 * Presents a shared frame list as table rows. With no filter a row is the frame's index and m_rows
 * stays empty; otherwise m_rows holds the indices of the admitted frames in log order. The list
 * may grow while it is shown, so m_count marks how far the views have been told, and frames beyond
 * it stay out of sight until SetFrames is called with the same list again.
 */
#include "ui/frames/frame_table_model.h"

#include <QDateTime>
#include <QTimeZone>
#include <limits>

#include "ui/common/qt_text.h"

namespace qelta::ui {

bool FrameFilter::Admits(const FrameEntry& entry) const {
  switch (kind) {
    case Kind::All:
      return true;
    case Kind::Rejected:
      // The verdict field plays no part for this kind.
      return !entry.IsBeacon();
    case Kind::Verdict:
      break;
  }
  return entry.Verdict() == verdict;
}

QString ReceptionText(std::int64_t msSinceEpoch) {
  return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc())
      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

FrameTableModel::FrameTableModel(QObject* parent)
    : QAbstractTableModel(parent), m_frames(std::make_shared<FrameList>()) {}

namespace {

// A view counts rows in an int; beyond that the last ones are not listed.
int RowsListed(std::size_t rows) {
  return static_cast<int>(std::min<std::size_t>(rows, std::numeric_limits<int>::max()));
}

}  // namespace

void FrameTableModel::SetFrames(std::shared_ptr<const FrameList> frames) {
  // The pointer is compared, not the contents: the same list can only have grown, and a reset
  // would lose the selection.
  if (frames != nullptr && frames == m_frames) {
    Grow();
    return;
  }
  beginResetModel();
  // A null list becomes an empty one, so m_frames is never null and the other methods need no
  // check.
  m_frames = frames ? std::move(frames) : std::make_shared<FrameList>();
  // Must come before Refilter, which looks at the first m_count frames only.
  m_count = m_frames->Count();
  Refilter();
  endResetModel();
}

void FrameTableModel::Grow() {
  const std::size_t count = m_frames->Count();
  const bool all = m_filter.kind == FrameFilter::Kind::All;
  std::vector<std::uint32_t> admitted;
  // The new frames are tested before any change, because beginInsertRows needs the final row
  // range. With 40 rows shown and 2 of 3 new frames admitted, rows 40 to 41 are announced.
  for (std::size_t i = m_count; i < count && !all; ++i) {
    if (m_filter.Admits(m_frames->At(i))) admitted.push_back(static_cast<std::uint32_t>(i));
  }
  const int before = rowCount();
  const int after = RowsListed(all ? count : m_rows.size() + admitted.size());
  // When no new frame is admitted, or the int limit is reached, nothing is announced, but m_count
  // still advances so the same frames are not tested twice.
  if (after > before) beginInsertRows({}, before, after - 1);
  m_count = count;
  m_rows.insert(m_rows.end(), admitted.begin(), admitted.end());
  if (after > before) endInsertRows();
}

void FrameTableModel::SetFilter(FrameFilter filter) {
  beginResetModel();
  m_filter = filter;
  Refilter();
  endResetModel();
}

void FrameTableModel::Refilter() {
  m_rows.clear();
  // clear alone would keep the memory, which is four bytes for each frame once listed.
  m_rows.shrink_to_fit();
  if (m_filter.kind == FrameFilter::Kind::All) return;
  for (std::size_t i = 0; i < m_count; ++i) {
    if (m_filter.Admits(m_frames->At(i))) m_rows.push_back(static_cast<std::uint32_t>(i));
  }
}

std::size_t FrameTableModel::FrameIndex(int row) const {
  return m_filter.kind == FrameFilter::Kind::All ? static_cast<std::size_t>(row)
                                                 : m_rows[static_cast<std::size_t>(row)];
}

int FrameTableModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children; a table model answers 0 for a valid parent.
  if (parent.isValid()) return 0;
  return RowsListed(m_filter.kind == FrameFilter::Kind::All ? m_count : m_rows.size());
}

int FrameTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FrameTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  // The two text columns get no answer here and so keep the view's default alignment.
  if (role == Qt::TextAlignmentRole && index.column() != Source && index.column() != Verdict) {
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QString FrameTableModel::CellText(int row, int column) const {
  const FrameEntry& entry = EntryAt(row);
  switch (column) {
    case Number:
      return QString::number(FrameNumber(row));
    case Offset:
      return QString::number(entry.offset);
    case Received:
      // Reception times are looked up by the frame's index in the list, which differs from the row
      // under a filter.
      if (const auto received = m_frames->ReceivedMs(FrameIndex(row))) return ReceptionText(*received);
      return {};
    case Source:
      return ToQString(m_frames->Source(entry));
    case Length:
      // Only the first 511 bytes of a too-long frame are kept.
      return entry.length == FrameEntry::LongerThanKept ? QStringLiteral("> 511") : QString::number(entry.length);
    case Verdict:
      // A beacon's detail is its record number, shown as "#12" for 12; a rejected frame shows the
      // reason in words.
      return entry.IsBeacon() ? QStringLiteral("#%1").arg(entry.detail) : ToQString(Describe(entry.Verdict()));
    default:
      return {};
  }
}

QVariant FrameTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const Titles[ColumnCount] = {"Frame",  "Byte offset", "Received (UTC)",
                                                  "Source", "Length",      "Verdict"};
  return section >= 0 && section < ColumnCount ? QString::fromLatin1(Titles[section]) : QVariant();
}

}  // namespace qelta::ui
