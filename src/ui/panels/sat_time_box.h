#pragma once

#include <QLineEdit>
#include <QValidator>

namespace qelta::ui {

// Refuses input longer than maxLength, except the text the program set:
// a satellite time of 24855 days has 15 characters and is shown whole, where
// QLineEdit::setMaxLength would cut it.
class TypedLengthValidator : public QValidator {
 public:
  TypedLengthValidator(int maxLength, QObject* parent) : QValidator(parent), m_maxLength(maxLength) {}
  State validate(QString& input, int& position) const override;
  void AllowAsSet(const QString& text) { m_setText = text; }

 private:
  int m_maxLength;
  QString m_setText;
};

// The satellite-time box (Text5): bold, editable, at most 14 typed
// characters; the TLM snapshot takes whatever it holds.
class SatTimeBox : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int MaxTyped = 14;
  explicit SatTimeBox(QWidget* parent);

  // The program's text, however long.
  void ShowTime(const QString& text);

 private:
  TypedLengthValidator* m_validator;
};

}  // namespace qelta::ui
