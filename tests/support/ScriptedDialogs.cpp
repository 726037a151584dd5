/*
 * Implements the test dialog seam. The constructor installs the object as the seam and the
 * destructor removes it, so one instance covers a test's lifetime. Each Answer call appends to a
 * first-in, first-out queue for its dialog kind. Each seam call records its request and then takes
 * the front answer of its own queue. When that queue is empty, message, modal and file calls add a
 * non-fatal test failure and answer Cancel or false, while a shell open counts as Opened.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs() { SetDialogSeam(this); }

ScriptedDialogs::~ScriptedDialogs() { SetDialogSeam(nullptr); }

void ScriptedDialogs::AnswerMessage(int result, std::function<void()> meanwhile) {
  FMessageAnswers.emplace_back(result, std::move(meanwhile));
}

void ScriptedDialogs::AnswerModal(std::function<int(TForm &)> answer) {
  FModalAnswers.push_back(std::move(answer));
}

void ScriptedDialogs::AnswerFile(const QString &fileName) { FFileAnswers.push_back(fileName); }

void ScriptedDialogs::AnswerShell(TShellOutcome outcome) { FShellAnswers.push_back(outcome); }

bool ScriptedDialogs::Exhausted() const {
  return FMessageAnswers.empty() && FModalAnswers.empty() && FFileAnswers.empty() && FShellAnswers.empty();
}

void ScriptedDialogs::Clear() {
  FMessageAnswers.clear();
  FModalAnswers.clear();
  FFileAnswers.clear();
  FShellAnswers.clear();
  FMessages.clear();
  FModalForms.clear();
  FFileDialogs.clear();
  FOpened.clear();
}

int ScriptedDialogs::MessageBox(const TMessageRequest &request) {
  FMessages.push_back(request);
  if (FMessageAnswers.empty()) {
    ADD_FAILURE() << "unexpected message box: " << request.Text.toStdString();
    return mrCancel;
  }
  // The pair is moved out and popped before the meanwhile callback runs, so a callback that shows
  // another message box gets the next scripted answer, not this one.
  auto [answer, meanwhile] = std::move(FMessageAnswers.front());
  FMessageAnswers.pop_front();
  if (meanwhile)
    meanwhile();
  return answer;
}

int ScriptedDialogs::ShowModal(TForm &form) {
  FModalForms.push_back(QString::fromLatin1(form.metaObject()->className()));
  if (FModalAnswers.empty()) {
    ADD_FAILURE() << "unexpected modal form: " << form.metaObject()->className();
    return mrCancel;
  }
  auto answer = std::move(FModalAnswers.front());
  FModalAnswers.pop_front();
  const int result = answer(form);
  // The scripted result is also stored on the form, so code that reads the form's modal result
  // afterwards sees the same value.
  form.SetModalResult(result);
  return result;
}

bool ScriptedDialogs::FileDialog(TFileDialogRequest &request) {
  FFileDialogs.push_back(request);
  if (FFileAnswers.empty()) {
    ADD_FAILURE() << "unexpected file dialog: " << request.Title.toStdString();
    return false;
  }
  const QString answer = FFileAnswers.front();
  FFileAnswers.pop_front();
  // An empty scripted name is a cancelled dialog: false is returned and the request's file fields
  // stay as they were.
  if (answer.isEmpty())
    return false;
  request.FileName = answer;
  request.Files = {answer};
  return true;
}

TShellOutcome ScriptedDialogs::ShellOpen(const QString &target) {
  FOpened.push_back(target);
  if (FShellAnswers.empty())
    return TShellOutcome::Opened;
  const TShellOutcome outcome = FShellAnswers.front();
  FShellAnswers.pop_front();
  return outcome;
}
