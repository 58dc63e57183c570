/*
 * Checks that Variables::clipboardText() answers on another thread with the clipboard's text, both
 * what it held before ClipboardText::install() and each later change.
 */
#include "Korvelo/Shell/ClipboardText.h"

#include "KorveloCore/Metadata/Templates/Variables.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <future>

namespace {

QString clipboardTextFromAnotherThread()
{
    // get() blocks the calling thread, so the answer can't wait for that thread's event loop.
    return std::async(std::launch::async, [] { return Variables::clipboardText(); }).get();
}

TEST(ClipboardText, FollowsTheClipboardAndAnswersOffTheGuiThread)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before install"));
    ClipboardText::install();
    EXPECT_EQ(clipboardTextFromAnotherThread(), QStringLiteral("before install"));

    QGuiApplication::clipboard()->setText(QStringLiteral("Smith wedding"));
    EXPECT_EQ(clipboardTextFromAnotherThread(), QStringLiteral("Smith wedding"));

    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(clipboardTextFromAnotherThread(), QString());
}

} // namespace
