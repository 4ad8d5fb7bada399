import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Controls.Basic.impl

// The Basic busy indicator, fading as it does, but with a timed animation in place of its
// animator: an animator ends only on a drawn frame, so one set off in a hidden window kept the
// animation clock ticking, sixty times a second, until the window was shown again.
C.BusyIndicator {
    id: control

    contentItem: BusyIndicatorImpl {
        implicitWidth: 48
        implicitHeight: 48
        pen: control.palette.dark
        fill: control.palette.dark
        running: control.running
        opacity: control.running ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
}
