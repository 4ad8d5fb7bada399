import QtQuick
import Lumavert.App
import Lumavert.Ui

// The pill at the bottom of its panel, in every state of the model: a host that places the
// pieces (each in its own file), shows each while its state lasts and tells the window where they
// draw. Labels, counters and what a leaving piece keeps come from the view model; a piece on its
// way out takes no clicks.
Item {
    id: root

    required property QtObject model
    required property QtObject viewModel
    // The resting pill's state, made afresh each time the pill comes to rest; null otherwise.
    property QtObject restingPill: null
    // The meeting island's state while meeting notes are taken; null otherwise.
    property QtObject meetingIsland: null
    // Animated pieces show their last frame, for stills.
    property bool snapshotMode: false

    readonly property int kind: model.kind
    readonly property bool listening: kind === PillModel.Listening
    readonly property bool processing: kind === PillModel.Processing
    readonly property bool landing: kind === PillModel.Landing
    readonly property bool message: kind === PillModel.Notice || kind === PillModel.Error || kind === PillModel.Celebration
    readonly property bool reduceMotion: Theme.reduceMotion

    // The animation of a change of state, chosen by the new state; pieces coming in and going
    // out follow it.
    readonly property var stateCurve: reduceMotion ? Motion.easeInOutShort
        : (listening || processing) ? Motion.springFirm
        : (kind === PillModel.Hidden || kind === PillModel.IdleDot) ? ({ duration: 140, type: Easing.OutQuad, curve: [] })
        : landing ? Motion.springCritical
        : Motion.springGentle

    // What the pieces show, held by the view model while a piece leaves.
    readonly property QtObject look: viewModel.look
    // An error's message pill shakes as it comes in, also when the view is made with it.
    function shakeError(message) {
        if (message.kind !== PillModel.Error || root.reduceMotion || root.snapshotMode)
            return
        if (message === root.look.messageA)
            messageA.shake()
        else
            messageB.shake()
    }
    Connections {
        target: root.look
        function onErrorEntered(message) { root.shakeError(message) }
    }
    Component.onCompleted: {
        if (look.messageA.current)
            shakeError(look.messageA)
        else if (look.messageB.current)
            shakeError(look.messageB)
    }

    // Where the pill draws, in the view's coordinates: the window takes clicks only there.
    readonly property rect inputRect: drawnRect(restingLoader.item ? restingLoader.item.inputRect : Qt.rect(0, 0, 0, 0))

    // The pieces it draws, each with its corner radius: where no compositor blends clear
    // pixels, the window is cut to them. Pieces fading out still count.
    readonly property var drawnShapes: shapesOf(restingLoader.item ? restingLoader.item.paintedShapes : [])

    width: 820
    height: 160

    function shapesOf(resting) {
        const pieces = [activePill, timer, stopButton, successPill, messageA, messageB, islandLoader, suggestionLoader]
        const shapes = []
        for (const piece of pieces) {
            if (!piece.visible || piece.opacity === 0 || piece.width <= 0 || piece.height <= 0)
                continue
            const height = piece.height + Math.max(0, piece.enterRise || 0)
            shapes.push({ x: piece.x + stage.x, y: piece.y + stage.y, width: piece.width, height: height,
                radius: piece === activePill ? look.cornerRadius
                    : (piece.item && piece.item.shapeRadius !== undefined ? piece.item.shapeRadius : Math.min(piece.width, piece.height) / 2) })
        }
        for (const piece of resting)
            shapes.push({ x: restingLoader.x + stage.x + piece.x, y: restingLoader.y + stage.y + piece.y,
                width: piece.width, height: piece.height, radius: piece.radius })
        return shapes
    }

    function drawnRect(resting) {
        const pieces = [activePill, timer, stopButton, successPill, messageA, messageB, islandLoader, suggestionLoader]
        let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity
        for (const piece of pieces) {
            // A piece on its way out takes no clicks; one about to fade in counts already.
            if (!piece.visible || piece.leaving || (piece.opacity === 0 && piece.enterOpacity !== 0) || piece.width <= 0)
                continue
            const x = piece.x + stage.x, y = piece.y + stage.y
            left = Math.min(left, x)
            top = Math.min(top, y)
            right = Math.max(right, x + piece.width)
            // An entering piece rises from below its place, and grows inside it.
            bottom = Math.max(bottom, y + piece.height + Math.max(0, piece.enterRise))
        }
        if (resting.width > 0) {
            const x = restingLoader.x + stage.x + resting.x, y = restingLoader.y + stage.y + resting.y
            left = Math.min(left, x)
            top = Math.min(top, y)
            right = Math.max(right, x + resting.width)
            bottom = Math.max(bottom, y + resting.height)
        }
        return left === Infinity ? Qt.rect(0, 0, 0, 0) : Qt.rect(left, top, right - left, bottom - top)
    }

    Item {
        id: stage
        objectName: "pill"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: 0
        height: 0

        Accessible.role: Accessible.StatusBar
        Accessible.name: root.viewModel.accessibilityLabel

        // The active row: the pill, the hands-free timer hung off its left and the stop
        // button off its right, neither moving the pill from the centre.
        ActivePill {
            id: activePill
            model: root.model; viewModel: root.viewModel; look: root.look
            stateCurve: root.stateCurve; snapshotMode: root.snapshotMode
        }
        HandsFreeTimer {
            id: timer
            x: activePill.x - 10 - width
            model: root.model; viewModel: root.viewModel; look: root.look
            stateCurve: root.stateCurve; snapshotMode: root.snapshotMode
        }
        StopButton {
            id: stopButton
            x: activePill.x + activePill.width + 10
            model: root.model; viewModel: root.viewModel; look: root.look
            stateCurve: root.stateCurve; snapshotMode: root.snapshotMode
        }
        SuccessPill {
            id: successPill
            model: root.model; viewModel: root.viewModel; look: root.look
            stateCurve: root.stateCurve; snapshotMode: root.snapshotMode
        }
        MessagePill {
            id: messageA
            message: root.look.messageA
            model: root.model; viewModel: root.viewModel
            stateCurve: root.stateCurve; snapshotMode: root.snapshotMode
        }
        MessagePill {
            id: messageB
            message: root.look.messageB
            model: root.model; viewModel: root.viewModel
            stateCurve: root.stateCurve; snapshotMode: root.snapshotMode
        }

        Loader {
            id: islandLoader
            objectName: "islandLoader"
            readonly property alias leaving: islandPresence.leaving
            readonly property real enterOpacity: islandPresence.fade
            readonly property real enterScale: islandPresence.grow
            readonly property real enterRise: islandPresence.rise
            active: islandPresence.present
            visible: active
            enabled: !leaving
            x: -width / 2
            y: -height
            opacity: enterOpacity
            transform: [
                Scale { origin.x: islandLoader.width / 2; origin.y: islandLoader.height; xScale: islandLoader.enterScale; yScale: islandLoader.enterScale },
                Translate { y: islandLoader.enterRise }
            ]
            PillPresence {
                id: islandPresence
                shown: root.kind === PillModel.Meeting && root.meetingIsland !== null
                entrance: "pill"
                exit: "pill"
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
            }
            sourceComponent: MeetingIslandView {
                island: root.meetingIsland
                snapshotMode: root.snapshotMode
            }
        }

        Loader {
            id: suggestionLoader
            objectName: "suggestionLoader"
            readonly property alias leaving: suggestionPresence.leaving
            readonly property real enterOpacity: suggestionPresence.fade
            readonly property real enterScale: suggestionPresence.grow
            readonly property real enterRise: suggestionPresence.rise
            active: suggestionPresence.present
            visible: active
            enabled: !leaving
            x: -width / 2
            y: -height
            opacity: enterOpacity
            transform: [
                Scale { origin.x: suggestionLoader.width / 2; origin.y: suggestionLoader.height; xScale: suggestionLoader.enterScale; yScale: suggestionLoader.enterScale },
                Translate { y: suggestionLoader.enterRise }
            ]
            PillPresence {
                id: suggestionPresence
                shown: root.kind === PillModel.Suggestion
                entrance: "pill"
                exit: "pill"
                curve: root.stateCurve
                snapshotMode: root.snapshotMode
            }
            sourceComponent: SuggestionPillView {
                app: root.look.suggestionApp
                viewModel: root.viewModel
            }
        }

        // The resting pill comes and goes at once.
        Loader {
            id: restingLoader
            active: root.kind === PillModel.IdleDot && root.restingPill !== null
            x: -width / 2
            y: -height
            sourceComponent: RestingPillView {
                pill: root.restingPill
            }
        }
    }
}
