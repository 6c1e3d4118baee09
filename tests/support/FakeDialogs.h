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

#include "shell/platform/Dialogs.h"

// A test fills the answer lists in the order the questions will come and reads the records
// afterwards. Every override records its question before answering, so a cancelled one is recorded
// too. No real dialog is opened, so each call returns at once.
class FakeDialogs final : public karvolin::platform::Dialogs {
 public:
  struct Asked {
    QWidget* parent;
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
  };

  // Answers, taken from the front; none left means the user cancels.
  QStringList openAnswers;
  QList<QStringList> openFilesAnswers;
  QStringList openFolderAnswers;
  QStringList saveAnswers;
  // One slot, not a queue: ChooseFont empties it on use, so a second font question without a new
  // answer counts as cancelled.
  std::optional<QFont> fontAnswer;
  QList<QMessageBox::StandardButton> messageAnswers;

  // What was asked.
  QList<QStringList> openFilters;
  int foldersAsked = 0;
  QStringList saveProposals;
  QList<QFont> fontInitials;
  std::vector<Asked> messages;

  QString OpenFile(QWidget*, const QStringList& filters) override {
    // Each call adds one entry to the list shared with OpenFiles, so the entries keep the order of
    // both kinds of question.
    openFilters << filters;
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
  }
  QStringList OpenFiles(QWidget*, const QStringList& filters) override {
    openFilters << filters;
    return openFilesAnswers.isEmpty() ? QStringList() : openFilesAnswers.takeFirst();
  }
  QString OpenFolder(QWidget*) override {
    ++foldersAsked;
    return openFolderAnswers.isEmpty() ? QString() : openFolderAnswers.takeFirst();
  }
  QString SaveFile(QWidget*, const QString& proposed, const QStringList&, const QString&) override {
    saveProposals << proposed;
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
  }
  std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override {
    fontInitials << initial;
    std::optional<QFont> answer = fontAnswer;
    fontAnswer.reset();
    return answer;
  }
  QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon,
                                      const QString& caption, const QString& text,
                                      QMessageBox::StandardButtons buttons) override {
    messages.push_back({parent, icon, caption, text, buttons});
    if (!messageAnswers.isEmpty()) return messageAnswers.takeFirst();
    // With no answer left, a question that offers Ok gets Ok and any other gets Cancel, even when
    // Cancel is not among its buttons: Yes|No yields Cancel.
    return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
  }
};
