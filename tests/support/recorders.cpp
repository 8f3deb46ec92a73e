#include "recorders.h"

#include <QSettings>
#include <QStandardPaths>

MessageRecorder::MessageRecorder()
{
    m_previous = setMessageHandler([this](MessageIcon icon, const QString &text) {
        messages.append({icon, text});
        if (onMessage)
            onMessage(messages.last());
    });
}

MessageRecorder::~MessageRecorder()
{
    setMessageHandler(std::move(m_previous));
}

DocumentRecorder::DocumentRecorder()
{
    m_previous = setDocumentOpener([this](const QString &target, int showMode) { opened.append({target, showMode}); });
}

DocumentRecorder::~DocumentRecorder()
{
    setDocumentOpener(std::move(m_previous));
}

TemporarySettings::TemporarySettings()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

TemporarySettings::~TemporarySettings()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TemporarySettings::file() const
{
    return m_dir.path() + QStringLiteral("/Quarkwerk Software/Domfalke.ini");
}
