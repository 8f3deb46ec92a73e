#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines and is centred in the button, as on fixed-size Windows
// dialogs. The "&" accelerator of the caption works as on any button.
class WrappingButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrappingButton)

public:
    explicit WrappingButton(const QString &text, QWidget *parent = nullptr);

    // The area the caption is laid out in, and the layout flags.
    QRect captionRect() const;
    static constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

protected:
    void paintEvent(QPaintEvent *event) override;
};
