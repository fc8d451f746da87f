#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <memory>
#include <vector>

#include "ingest/frame_list.h"

namespace qelta::ui {

// Which frames the table lists: all, every rejected frame, or the frames of
// one verdict.
struct FrameFilter {
  enum class Kind { All, Rejected, Verdict };
  Kind kind = Kind::All;
  FrameVerdict verdict = FrameVerdict::Beacon;

  bool Admits(const FrameEntry& entry) const;
};

// The frames of a load as table rows, read straight from the frame list: a
// row's texts are made only when the view paints it.
class FrameTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Number, Offset, Received, Source, Length, Verdict, ColumnCount };

  explicit FrameTableModel(QObject* parent = nullptr);

  // A list other than the one shown starts the table afresh; the same list
  // again (a live pass's, grown since) adds its new frames as rows at the
  // end, the rows in view and the selection staying.
  void SetFrames(std::shared_ptr<const FrameList> frames);
  void SetFilter(FrameFilter filter);
  // The frame a row shows, and its number in the log (from 1).
  const FrameEntry& EntryAt(int row) const { return m_frames->At(FrameIndex(row)); }
  std::size_t FrameNumber(int row) const { return FrameIndex(row) + 1; }
  bool HasReceptionTimes() const { return m_frames->HasReceptionTimes(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::size_t FrameIndex(int row) const;
  QString CellText(int row, int column) const;
  void Refilter();
  void Grow();

  std::shared_ptr<const FrameList> m_frames;
  std::size_t m_count = 0;  // of the list's frames, those the table knows
  FrameFilter m_filter;
  std::vector<std::uint32_t> m_rows;  // the frames shown, unless all are
};

// "2026-12-14 01:23:45.678": a reception time in UTC.
QString ReceptionText(std::int64_t msSinceEpoch);

}  // namespace qelta::ui
