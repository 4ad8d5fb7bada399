import QtQuick
import Lumavert.Ui
import Lumavert.App

// Shows one made-up view at a time: `show(key, properties)` makes a new `delegate` that arrives
// (rises 10 points while it fades in) while the one before leaves (drifts 24 points up while it
// fades out) and is then destroyed. The same key again changes nothing; a null key shows none.
Item {
    id: swap

    property Component delegate: null
    property var curve: StageMotions.spring(0.8, 1.0)
    property var key: null
    property Item current: null
    // The made content of `current`, for tests and for hosts that read it.
    property Item content: null

    function show(newKey, properties) {
        if (newKey === key && current !== null)
            return
        key = newKey
        const reduce = Theme.reduceMotion
        if (current !== null) {
            const old = current
            old.kind = "leave"
            old.on = false
            old.on = true
            old.destroy(reduce ? 0 : curve.duration + 50)
        }
        current = null
        content = null
        if (newKey === null || newKey === undefined || delegate === null)
            return
        const holder = holderComponent.createObject(swap, { kind: "arrive", on: reduce, curve: swap.curve })
        content = delegate.createObject(holder, properties || {})
        holder.on = true
        current = holder
    }

    implicitHeight: current ? current.implicitHeight : 0

    Component {
        id: holderComponent
        StageMotion {
            width: swap.width
        }
    }
}
