#pragma once

#include "app/pill/PillAction.h"
#include "app/pill/RestingPill.h"

#include <QObject>

namespace lumavert {

// What the user presses on the pill, posted by its views (and the meeting card) to the
// notification center: handed on as signals on a later turn of the main loop, never inside
// the posting call. Main thread.
class PillPresses final : public QObject
{
    Q_OBJECT

public:
    explicit PillPresses(QObject* parent = nullptr);

signals:
    void actionPressed(PillAction action);
    void stopPressed();
    void dotPressed();
    void toolbarPressed(RestingPill::ToolbarItem item);
};

} // namespace lumavert
