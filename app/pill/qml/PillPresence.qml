import QtQuick
import Lumavert.Ui

// Brings one piece of the pill in and takes it out again. The piece shows while `present`,
// multiplies its opacity by `fade`, scales by `grow` about its own anchor point, moves down by
// `rise`, and takes no input while `leaving`.
// Entrances: "pill" rises 14 px, fades in and grows from 0.88; "pop" fades in and grows from 0.7;
// "grow" fades in and grows from `growFrom`; "fade" only fades; "none" shows at once.
// Exits: "pill" sinks 6 px, fades and shrinks to 0.94; "pop" fades and shrinks to 0.7; "grow"
// fades and shrinks to `growFrom`; "fade" only fades; "none" goes at once.
// Under reduce motion every kind but "none" is a plain fade of 0.15 s.
Item {
    id: presence

    property bool shown: false
    property string entrance: "pill"
    property string exit: "fade"
    property real growFrom: 0.6
    // The animation of the change that brings the piece in or takes it out: a map of
    // `duration`, `type` and `curve`, as the Motion singleton gives them.
    property var curve: Motion.springGentle
    // Play the entrance when the piece is there from the start (a window made as the pill turns
    // active); otherwise a piece present at creation simply shows.
    property bool enterAtStart: false
    // Stills show every piece where it ends.
    property bool snapshotMode: false
    // While true the piece comes and goes at once, and one on its way is put where it ends.
    property bool instant: false
    // The opacity an entrance starts from, so that its first frame is seen already.
    property real fadeFrom: 0
    // Where no compositor blends, a half-clear piece shows black around it (the window is cut
    // to the piece's whole size): pieces then come and go at once.
    property bool blends: !(Window.window && Window.window.composited === false)

    property real fade: shown ? 1 : 0
    property real grow: 1
    property real rise: 0
    property bool leaving: false
    readonly property bool present: shown || leaving

    readonly property bool reduceMotion: Theme.reduceMotion

    // At the start of each entrance, before its first frame.
    signal entering()

    visible: false
    width: 0
    height: 0

    function enter() {
        exitAnimation.stop()
        presence.entering()
        const kind = entrance
        if (kind === "none" || snapshotMode || !blends || instant) {
            entranceAnimation.stop()
            presence.leaving = false
            presence.fade = 1; presence.grow = 1; presence.rise = 0
            return
        }
        const plain = reduceMotion || kind === "fade"
        // Coming back while leaving carries on from where the exit stood.
        if (!leaving) {
            presence.fade = fadeFrom
            presence.grow = plain ? 1 : (kind === "pop" ? 0.7 : (kind === "grow" ? growFrom : 0.88))
            presence.rise = plain || kind !== "pill" ? 0 : 14
        }
        presence.leaving = false
        enterFade.duration = reduceMotion ? 150 : 180
        enterGrow.duration = plain ? 0 : curve.duration
        enterRise.duration = enterGrow.duration
        for (const animation of [enterGrow, enterRise]) {
            animation.easing.type = curve.type
            animation.easing.bezierCurve = curve.curve
        }
        entranceAnimation.restart()
    }

    function leave() {
        entranceAnimation.stop()
        const kind = exit
        if (kind === "none" || snapshotMode || !blends || instant) {
            exitAnimation.stop()
            presence.leaving = false
            presence.fade = 0
            return
        }
        const plain = reduceMotion || kind === "fade"
        exitGrow.to = plain ? grow : (kind === "pop" ? 0.7 : (kind === "grow" ? growFrom : 0.94))
        exitRise.to = plain || kind !== "pill" ? rise : 6
        const time = reduceMotion ? 150 : curve.duration
        for (const animation of [exitFade, exitGrow, exitRise]) {
            animation.duration = time
            animation.easing.type = reduceMotion ? Easing.InOutQuad : curve.type
            animation.easing.bezierCurve = reduceMotion ? [] : curve.curve
        }
        presence.leaving = true
        exitAnimation.restart()
    }

    // Until the view is complete a piece simply is where its first state puts it.
    property bool ready: false
    function settle() {
        entranceAnimation.stop()
        exitAnimation.stop()
        presence.leaving = false
        presence.fade = shown ? 1 : 0
        presence.grow = 1
        presence.rise = 0
    }
    onInstantChanged: {
        if (instant && ready)
            settle()
    }
    onShownChanged: {
        if (!ready)
            settle()
        else if (shown)
            enter()
        else
            leave()
    }
    Component.onCompleted: {
        ready = true
        if (shown && enterAtStart)
            enter()
        else
            settle()
    }

    ParallelAnimation {
        id: entranceAnimation
        NumberAnimation { id: enterFade; target: presence; property: "fade"; to: 1; easing.type: Easing.InOutQuad }
        NumberAnimation { id: enterGrow; target: presence; property: "grow"; to: 1 }
        NumberAnimation { id: enterRise; target: presence; property: "rise"; to: 0 }
    }
    ParallelAnimation {
        id: exitAnimation
        NumberAnimation { id: exitFade; target: presence; property: "fade"; to: 0 }
        NumberAnimation { id: exitGrow; target: presence; property: "grow" }
        NumberAnimation { id: exitRise; target: presence; property: "rise" }
        onFinished: presence.leaving = false
    }
}
