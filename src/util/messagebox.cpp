#include "messagebox.h"

#include "product.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageHandler &handlerSlot()
{
    static MessageHandler handler;
    return handler;
}

QuestionHandler &questionSlot()
{
    static QuestionHandler handler;
    return handler;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}
} // namespace

MessageHandler setMessageHandler(MessageHandler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

void ShowMessage(MessageIcon icon, const QString &text)
{
    if (const MessageHandler &handler = handlerSlot()) {
        handler(icon, text);
        return;
    }
    QMessageBox box(boxIcon(icon), kProductName, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

QuestionHandler setQuestionHandler(QuestionHandler handler)
{
    return std::exchange(questionSlot(), std::move(handler));
}

bool AskQuestion(const QString &text)
{
    if (const QuestionHandler &handler = questionSlot())
        return handler(text);
    QMessageBox box(QMessageBox::Question, kProductName, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // German captions whatever translations are installed.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
