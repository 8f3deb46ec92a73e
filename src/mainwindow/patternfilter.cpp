#include "patternfilter.h"

#include "messagebox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

bool IsAcceptedCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'\b' || c == u'?';
}

// The first character of text (a whole code point) that the field refuses, or empty.
QString FirstRefused(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (IsAcceptedCharacter(ch.unicode()))
            continue;
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        return QString(ch);
    }
    return {};
}

} // namespace

PatternKey ClassifyPatternKey(const QString &text)
{
    if (text.isEmpty())
        return PatternKey::PassThrough;
    if (text == QLatin1String("\r"))
        return PatternKey::StartSearch;
    if (text == QLatin1String("\n"))
        return PatternKey::Drop;
    if (FirstRefused(text).isEmpty())
        return PatternKey::Accept;
    if (text.size() == 1 && (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7f))
        return PatternKey::PassThrough;
    return PatternKey::Refuse;
}

QString ForbiddenCharacterMessage(const QString &character)
{
    return QStringLiteral("Das Zeichen '") + character + QStringLiteral("' ist in Domainnamen nicht erlaubt.");
}

PatternFilter::PatternFilter(QObject *parent) : QObject(parent) {}

bool PatternFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Ctrl+Enter is a line feed, plain Enter a carriage return, whatever text the platform attaches.
            return filterText(key->modifiers() & Qt::ControlModifier ? QStringLiteral("\n") : QStringLiteral("\r"));
        }
        return filterText(key->text());
    }
    if (event->type() == QEvent::InputMethod) {
        // Composed characters (dead keys, input methods) arrive here instead of as key presses.
        const QString commit = static_cast<QInputMethodEvent *>(event)->commitString();
        if (!commit.isEmpty() && ClassifyPatternKey(commit) == PatternKey::Refuse) {
            ShowMessage(MessageIcon::Error, ForbiddenCharacterMessage(FirstRefused(commit)));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool PatternFilter::filterText(const QString &text)
{
    switch (ClassifyPatternKey(text)) {
    case PatternKey::Accept:
    case PatternKey::PassThrough:
        return false;
    case PatternKey::StartSearch:
        emit startRequested();
        return true;
    case PatternKey::Drop:
        return true;
    case PatternKey::Refuse:
        ShowMessage(MessageIcon::Error, ForbiddenCharacterMessage(FirstRefused(text)));
        return true;
    }
    return false;
}
