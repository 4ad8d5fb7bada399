import QtQuick
import Lumavert.Ui

// The notepad's ask row for its footer: the "Ask anything" field and one trailing control,
// "What did I miss?" while recording with an empty field, else the send button while there is
// text. Bound to a MeetingAskSection.
Item {
    id: row

    // MeetingAskSection.
    property QtObject section
    readonly property bool focused: field.activeFocus

    objectName: "notepadAskRow"
    implicitHeight: 42
    implicitWidth: 320

    // The border: the AI colours from left to right, under the surface inset by its width.
    Rectangle {
        id: rim
        anchors.fill: parent
        radius: height / 2
        opacity: row.focused ? 1 : 0.45
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Tokens.aiColor(0, 1) }
            GradientStop { position: 0.5; color: Tokens.aiColor(0.5, 1) }
            GradientStop { position: 1; color: Tokens.aiColor(1, 1) }
        }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: row.focused ? 1.4 : 1
        radius: height / 2
        color: Tokens.surface
    }

    Item {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: trailing.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        height: 20

        Text {
            objectName: "notepadAskPlaceholder"
            anchors.fill: parent
            visible: field.text === ""
            text: row.section ? row.section.placeholder : ""
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink3
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        TextInput {
            id: field
            objectName: "notepadAskField"
            anchors.fill: parent
            enabled: !!(row.section && row.section.fieldEnabled)
            text: row.section ? row.section.question : ""
            onTextChanged: if (row.section && row.section.question !== text) row.section.question = text
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            clip: true
            selectByMouse: true
            verticalAlignment: TextInput.AlignVCenter
            Accessible.role: Accessible.EditableText
            activeFocusOnTab: true
            Accessible.name: row.section ? row.section.placeholder : ""
            Keys.onReturnPressed: (event) => { event.accepted = true; row.section.send() }
            Keys.onEnterPressed: (event) => { event.accepted = true; row.section.send() }
        }
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        readonly property string kind: row.section ? row.section.trailing : ""
        width: kind === "missed" ? missed.width : kind === "send" ? send.width : 0
        height: 28

        Rectangle {
            id: missed
            objectName: "notepadMissed"
            visible: trailing.kind === "missed"
            readonly property bool usable: !!(row.section && row.section.missedEnabled)
            width: missedText.implicitWidth + 20
            height: 28
            radius: 14
            color: Tokens.canvas
            border.width: 1
            border.color: Tokens.hairline
            opacity: usable ? 1 : 0.5
            Accessible.role: Accessible.Button
            Accessible.name: "What did I miss?"
            Accessible.onPressAction: if (missed.usable) row.section.whatDidIMiss()
            activeFocusOnTab: true
            Keys.onSpacePressed: if (missed.usable) row.section.whatDidIMiss()
            Keys.onReturnPressed: if (missed.usable) row.section.whatDidIMiss()
            FocusMark {}
            Text {
                id: missedText
                anchors.centerIn: parent
                text: "What did I miss?"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.Medium)
                color: Tokens.ink
            }
            MouseArea {
                anchors.fill: parent
                enabled: missed.usable
                cursorShape: Qt.PointingHandCursor
                onClicked: row.section.whatDidIMiss()
            }
        }
        Rectangle {
            id: send
            objectName: "notepadAskSend"
            visible: trailing.kind === "send"
            width: 28
            height: 28
            radius: 14
            color: Tokens.primary
            Accessible.role: Accessible.Button
            Accessible.name: "Ask"
            Accessible.onPressAction: row.section.send()
            activeFocusOnTab: true
            Keys.onSpacePressed: row.section.send()
            Keys.onReturnPressed: row.section.send()
            FocusMark {}
            Icon {
                anchors.centerIn: parent
                name: "arrow.up"
                size: 11
                color: Tokens.inkOnPrimary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.section.send()
            }
        }
    }
}
