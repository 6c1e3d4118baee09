// Dialogs answered by the test: each question takes the next prepared answer (or cancels)
// and is recorded, so no modal dialog ever blocks a test.
#pragma once

#include <QFont>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "Dialogs.h"

class FakeDialogs final : public karvolin::platform::Dialogs {
 public:
  struct Asked {
    QWidget* Parent;
    QMessageBox::Icon Icon;
    QString Caption;
    QString Text;
    QMessageBox::StandardButtons Buttons;
  };

  // Answers, taken from the front; none left means the user cancels.
  QStringList OpenAnswers;
  QStringList SaveAnswers;
  std::optional<QFont> FontAnswer;
  QList<QMessageBox::StandardButton> MessageAnswers;

  // What was asked.
  QList<QStringList> OpenFilters;
  QStringList SaveProposals;
  QList<QFont> FontInitials;
  std::vector<Asked> Messages;

  QString OpenFile(QWidget*, const QStringList& Filters) override {
    OpenFilters << Filters;
    return OpenAnswers.isEmpty() ? QString() : OpenAnswers.takeFirst();
  }
  QString SaveFile(QWidget*, const QString& Proposed, const QStringList&, const QString&) override {
    SaveProposals << Proposed;
    return SaveAnswers.isEmpty() ? QString() : SaveAnswers.takeFirst();
  }
  std::optional<QFont> ChooseFont(QWidget*, const QFont& Initial) override {
    FontInitials << Initial;
    std::optional<QFont> answer = FontAnswer;
    FontAnswer.reset();
    return answer;
  }
  QMessageBox::StandardButton Message(QWidget* Parent, QMessageBox::Icon Icon,
                                      const QString& Caption, const QString& Text,
                                      QMessageBox::StandardButtons Buttons) override {
    Messages.push_back({Parent, Icon, Caption, Text, Buttons});
    if (!MessageAnswers.isEmpty()) return MessageAnswers.takeFirst();
    return (Buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
  }
};
