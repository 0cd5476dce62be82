// Big containers of records (a whole account's phones, a parsed reply) take
// milliseconds to free. A thread that replaces one hands the old one here and
// goes on: it is freed on the thread of `context` (an idle logic thread).
// Only values whose sharing is thread-safe may be handed over: Qt's
// implicitly shared types and plain records of them are.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>
#include <type_traits>
#include <utility>

template <typename T>
void zelFreeElsewhere(QObject *context, T &&garbage)
{
    QThread *thread = context ? context->thread() : nullptr;
    if (!thread || thread == QThread::currentThread() || !thread->isRunning())
        return; // freed by the caller, as it would have been
    auto held = std::make_shared<std::decay_t<T>>(std::move(garbage));
    QMetaObject::invokeMethod(
        context, [held = std::move(held)]() mutable { held.reset(); }, Qt::QueuedConnection);
}
