#pragma once

#include <QWidget>
#include <memory>

#include "ingest/frame_list.h"
#include "ingest/log_loader.h"

class QComboBox;
class QLabel;
class QTableView;

namespace qelta::ui {

class FrameTableModel;

// "Frames": every frame of the loaded log with its verdict, a filter by
// verdict and the load's summary. Not modal; the data comes in through
// SetLoad, the user's wish to see a beacon goes out through recordRequested.
class FramesWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FramesWindow(QWidget* parent);

  // The frames of the load of logName and what the load counted. The filter
  // chosen stays.
  void SetLoad(std::shared_ptr<const FrameList> frames, const LoadReport& report, const QString& logName);

 signals:
  // A beacon's row was double-clicked: its record number, from 1.
  void recordRequested(int record);

 private:
  void OnFilterChosen();
  void OnDoubleClicked(const QModelIndex& index);
  void WriteFilterItems();
  void WriteSummary();

  FrameTableModel* m_model;
  QTableView* m_table;
  QComboBox* m_filter;
  QLabel* m_summary;
  LoadReport m_report;
  QString m_logName;
};

}  // namespace qelta::ui
