#pragma once

#include "messagebox.h"
#include "opendocument.h"
#include "savefiledialog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Records every message box instead of showing it, for as long as it lives.
class MessageRecorder final
{
public:
    struct Message
    {
        MessageIcon icon;
        QString text;
    };

    MessageRecorder();
    ~MessageRecorder();
    Q_DISABLE_COPY_MOVE(MessageRecorder)

    QList<Message> messages;
    // Called after recording, while the "box" would be open (to check state during a modal message).
    std::function<void(const Message &)> onMessage;

private:
    MessageHandler m_previous;
};

// Answers every question with answer instead of showing a box, and records the questions, for as long as it lives.
class QuestionRecorder final
{
public:
    explicit QuestionRecorder(bool answer);
    ~QuestionRecorder();
    Q_DISABLE_COPY_MOVE(QuestionRecorder)

    bool answer;
    QStringList questions;

private:
    QuestionHandler m_previous;
};

// Answers every save dialog with fileName (empty: the user cancels) instead of showing it, and records the names
// the dialogs suggested, for as long as it lives.
class SaveDialogAnswerer final
{
public:
    explicit SaveDialogAnswerer(const QString &fileName);
    ~SaveDialogAnswerer();
    Q_DISABLE_COPY_MOVE(SaveDialogAnswerer)

    QString fileName;
    QStringList suggested;
    QStringList filters; // of the latest dialog

private:
    SaveFileNameHandler m_previous;
};

// Records every document that would be opened, with its effective show mode.
class DocumentRecorder final
{
public:
    struct Opened
    {
        QString target;
        int showMode;
    };

    DocumentRecorder();
    ~DocumentRecorder();
    Q_DISABLE_COPY_MOVE(DocumentRecorder)

    QList<Opened> opened;

private:
    DocumentOpener m_previous;
};

// Points the per-user settings store, and the watch list's file (DOMFALKE_WATCH_FILE), at a fresh temporary folder
// for as long as it lives: a window made in a test never reads or writes the user's own.
class TemporarySettings final
{
public:
    TemporarySettings();
    ~TemporarySettings();
    Q_DISABLE_COPY_MOVE(TemporarySettings)

    QString folder() const { return m_dir.path(); }
    // The file the store writes to.
    QString file() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_watchFileBefore;
    bool m_watchFileWasSet = false;
};
