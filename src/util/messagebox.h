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
