#pragma once

#include <QString>

#include <functional>

enum class MessageIcon
{
    Information,
    Warning,
    Error
};

// Every message of the program: a modal box captioned "Domfalke" with one OK button and one icon.
// Returns when the user has closed it.
void ShowMessage(MessageIcon icon, const QString &text);

// Test seam: while a handler is set, ShowMessage calls it instead of opening a box. An empty handler restores
// the real box. Returns the handler that was set before.
using MessageHandler = std::function<void(MessageIcon, const QString &)>;
MessageHandler setMessageHandler(MessageHandler handler);

// A question in a modal box captioned "Domfalke", with the question icon and the buttons "Ja" and "Nein" ("Nein" is
// the default: Enter or Escape never start what the user did not ask for). True when the user chose "Ja".
bool AskQuestion(const QString &text);

// Test seam: while a handler is set, AskQuestion returns its answer instead of opening a box. An empty handler
// restores the real box. Returns the handler that was set before.
using QuestionHandler = std::function<bool(const QString &text)>;
QuestionHandler setQuestionHandler(QuestionHandler handler);
