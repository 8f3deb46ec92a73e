#include "messagebox.h"

#include "product.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageHandler &handlerSlot()
{
    static MessageHandler handler;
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
