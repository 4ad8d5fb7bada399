import QtQuick
import Lumavert.Ui
import Lumavert.App

// Lets `target` rise in after the views before it: while `staggered`, it waits
// 0.25 s + 0.08 s × `order` from the moment it shows, then rises 16 points into place while it
// fades in. Otherwise, or under reduce motion, it shows at once. The target takes `look` as its
// opacity and `shift` as its transform; this item draws nothing and takes no room.
Item {
    id: stagger

    property Item target
    property int order: 0
    property bool staggered: false
    property bool risen: !staggered || Theme.reduceMotion
    readonly property var curve: StageMotions.spring(0.75, 0.88)
    property real look: risen ? 1 : 0
    readonly property Translate shift: Translate {
        y: (1 - stagger.look) * 16
    }

    visible: false
    width: 0
    height: 0

    // Only the rise is animated: sections about to arrive are hidden at once.
    property bool rising: false
    Behavior on look {
        enabled: !Theme.reduceMotion && stagger.rising
        NumberAnimation {
            duration: stagger.curve.duration
            easing.type: stagger.curve.type
            easing.bezierCurve: stagger.curve.curve
        }
    }

    Timer {
        objectName: "staggerWait"
        interval: StageMotions.staggerDelayMs(stagger.order)
        running: !stagger.risen && !!stagger.target && stagger.target.visible
        onTriggered: {
            stagger.rising = true
            stagger.risen = true
        }
    }
}
