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

QuestionRecorder::QuestionRecorder(bool answer) : answer(answer)
{
    m_previous = setQuestionHandler([this](const QString &text) {
        questions.append(text);
        return this->answer;
    });
}

QuestionRecorder::~QuestionRecorder()
{
    setQuestionHandler(std::move(m_previous));
}

SaveDialogAnswerer::SaveDialogAnswerer(const QString &fileName) : fileName(fileName)
{
    m_previous =
        setSaveFileNameHandler([this](const QString &, const QString &suggestedName, const QStringList &shown) {
            suggested.append(suggestedName);
            filters = shown;
            return this->fileName;
        });
}

SaveDialogAnswerer::~SaveDialogAnswerer()
{
    setSaveFileNameHandler(std::move(m_previous));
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
    : m_watchFileBefore(qgetenv("DOMFALKE_WATCH_FILE")), m_watchFileWasSet(qEnvironmentVariableIsSet("DOMFALKE_WATCH_FILE"))
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    qputenv("DOMFALKE_WATCH_FILE", (m_dir.path() + QStringLiteral("/beobachtung.sqlite")).toLocal8Bit());
}

TemporarySettings::~TemporarySettings()
{
    if (m_watchFileWasSet)
        qputenv("DOMFALKE_WATCH_FILE", m_watchFileBefore);
    else
        qunsetenv("DOMFALKE_WATCH_FILE");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TemporarySettings::file() const
{
    return m_dir.path() + QStringLiteral("/Quarkwerk Software/Domfalke.ini");
}
