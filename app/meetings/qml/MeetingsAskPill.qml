import QtQuick
import Lumavert.Ui

// The floating question field over a list page: one question across the user's own notes,
// with example questions turning in its placeholder. Submitting hands the trimmed question on.
Rectangle {
    id: pill

    property var hints: []
    property int hint: 0
    // Returns true when the question was taken.
    signal submitted(string question)

    readonly property bool hasText: field.text.length > 0
    readonly property bool sendable: field.text.replace(/^[ \t]+|[ \t]+$/g, "") !== ""

    function submit() {
        if (field.text.trim() === "")
            return
        const question = field.text.trim()
        field.text = ""
        field.focus = false
        pill.submitted(question)
    }

    height: 48
    radius: 24
    color: Tokens.surface
    border.width: field.activeFocus ? 1.5 : 0.5
    border.color: field.activeFocus ? Tokens.primary : Tokens.hairline

    // A clock of its own rather than QML's Timer, which rides the animation clock and costs
    // a turn more wake-ups than its one step.
    GlanceClock {
        interval: 4000
        objectName: "hintTurn"
        // Only where the user can see it: not minimized, not behind another application.
        running: pill.visible && pill.Window.active && field.text === "" && !field.activeFocus
                 && pill.hints.length > 1
        onTriggered: pill.hint = (pill.hint + 1) % pill.hints.length
    }

    AgentOrb {
        id: orb
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        size: 20
        level: 0
        thinking: false
    }
    Item {
        anchors.left: orb.right
        anchors.leftMargin: 10
        anchors.right: send.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: 20

        TurningHint {
            objectName: "askPlaceholder"
            anchors.fill: parent
            visible: field.text === ""
            hints: pill.hints
            index: pill.hint
            first: field.activeFocus
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink3
        }
        TextInput {
            id: field
            objectName: "askField"
            anchors.fill: parent
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            clip: true
            selectByMouse: true
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: /^[^A-Za-z]*[\u0590-\u08FF\uFB1D-\uFEFF]/.test(text) ? TextInput.AlignRight : TextInput.AlignLeft
            Accessible.role: Accessible.EditableText
            activeFocusOnTab: true
            Accessible.name: pill.hints.length > 0 ? pill.hints[0].replace(/…/g, "") : ""
            onAccepted: if (pill.sendable) pill.submit()
        }
    }
    Rectangle {
        id: send
        objectName: "askSend"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        radius: 16
        color: pill.hasText ? Tokens.primary : Tokens.group
        Accessible.role: Accessible.Button
        Accessible.name: "Ask"
        Accessible.onPressAction: if (pill.sendable) pill.submit()
        activeFocusOnTab: true
        Keys.onSpacePressed: if (pill.sendable) pill.submit()
        Keys.onReturnPressed: if (pill.sendable) pill.submit()
        FocusMark {}
        Icon {
            anchors.centerIn: parent
            name: "arrow.up"
            size: 12
            color: pill.hasText ? Tokens.inkOnPrimary : Tokens.ink3
        }
        MouseArea {
            anchors.fill: parent
            enabled: pill.sendable
            onClicked: pill.submit()
        }
    }
}
