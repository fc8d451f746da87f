#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace qelta::ui {

// Asks the user for a log; returns its path, or an empty text when the user
// cancels. The window holds one of these so tests can answer in its place.
// The dialog starts in startFolder (the last log's) when it is not empty.
using OpenLogDialog = std::function<QString(QWidget* parent, const QString& startFolder)>;

// Log files first, then text files, then everything.
QStringList LogNameFilters();

// A modal open dialog on the first filter with an empty file name, the same
// on every desktop (Qt's own dialog, not the platform's).
void PrepareOpenDialog(QFileDialog& dialog, const QString& startFolder = {});

// The dialog the window uses outside tests.
QString AskForLogPath(QWidget* parent, const QString& startFolder);

// Asks for an archive file, there already or a new one's name; empty when
// the user cancels. Archive Settings... holds one so tests can answer.
using ArchiveFileDialog = std::function<QString(QWidget* parent, const QString& startFolder)>;
QString AskForArchiveFile(QWidget* parent, const QString& startFolder);

}  // namespace qelta::ui
