import QtQuick
import Lumavert.Ui

// A chat message offered as the answer: the chat and its app, the text (editable), and the
// steps of sending it, all kept by the conversation.
Column {
    id: block

    property QtObject panel
    property string exchangeId
    property string phase
    property string draft
    property string failure
    property string chat
    property string appName
    property string kind
    readonly property bool offered: phase === "ready" || phase === "editing"
    readonly property bool rightToLeft: panel ? panel.startsRightToLeft(draft) : false

    objectName: "sendBlock"
    spacing: 10

    Row {
        spacing: 8
        width: block.width

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "app.fill"
            size: 22
            color: Tokens.floatingInk(0.6)
            Accessible.name: block.appName
        }
        Text {
            objectName: "sendTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, block.width - 30 - (badge.visible ? badge.width + 8 : 0))
            text: block.offered ? "Send to " + block.chat + "?" : "To " + block.chat
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.floatingInk(1.0)
        }
        Rectangle {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            visible: block.kind !== ""
            width: badgeText.implicitWidth + 14
            height: 18
            radius: 9
            color: Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
            border.width: 0.6
            border.color: Tokens.floatingInk(0.16)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: block.kind
                textFormat: Text.PlainText
                font: Typography.sized(10.5, Font.DemiBold)
                color: Tokens.floatingInk(0.78)
            }
        }
    }

    Rectangle {
        objectName: "messageBox"
        width: block.width
        height: (block.phase === "editing" ? Math.max(64, Math.min(180, editor.implicitHeight + 24))
                                           : shownText.implicitHeight + 24)
        radius: 14
        opacity: block.phase === "cancelled" ? 0.5 : 1
        color: Tokens.floatingInk(Tokens.dark ? 0.12 : 0.08)
        border.width: block.phase === "editing" ? 1 : 0.6
        border.color: block.phase === "editing" ? Tokens.alpha(Tokens.primary, 0.7)
                                                : Tokens.floatingInk(0.16)

        Text {
            id: shownText
            objectName: "messageText"
            x: 14
            y: 12
            width: parent.width - 28
            visible: block.phase !== "editing"
            text: block.draft
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.15
            horizontalAlignment: block.rightToLeft ? Text.AlignRight : Text.AlignLeft
            font: Typography.sized(15, Font.Normal)
            color: Tokens.floatingInk(1.0)
        }
        TextEdit {
            id: editor
            objectName: "messageEditor"
            x: 14
            y: 12
            width: parent.width - 28
            height: parent.height - 24
            visible: block.phase === "editing"
            text: block.draft
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            clip: true
            selectByMouse: true
            horizontalAlignment: block.rightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
            font: Typography.sized(15, Font.Normal)
            color: Tokens.floatingInk(1.0)
            selectionColor: Tokens.selection
            onTextChanged: if (visible && text !== block.draft) block.panel.updateDraft(block.exchangeId, text)
            onVisibleChanged: if (visible) {
                block.panel.focusField()
                forceActiveFocus()
            }
        }
    }

    Item {
        objectName: "sendStatus"
        width: block.width
        height: block.phase === "failed" ? failedColumn.implicitHeight : 30

        Row {
            objectName: "sendChoices"
            visible: block.offered
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            PillButton {
                objectName: "editMessage"
                text: block.phase === "editing" ? "Done" : "Edit"
                systemImage: block.phase === "editing" ? "checkmark" : "pencil"
                onClicked: block.panel.toggleEditing(block.exchangeId)
            }
        }
        Row {
            visible: block.offered
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            PillButton {
                objectName: "dontSend"
                text: "Don't send"
                systemImage: "xmark"
                onClicked: block.panel.cancelMessage(block.exchangeId)
            }
            PillButton {
                objectName: "sendMessage"
                text: "Send"
                systemImage: "paperplane.fill"
                filled: true
                enabled: block.draft.trim() !== ""
                onClicked: block.panel.sendMessage(block.exchangeId)
            }
        }
        Row {
            visible: block.phase === "sending"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            ThinkingDots { anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Sending in " + block.appName + "…"
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.Normal)
                color: Tokens.floatingInk(0.78)
            }
        }
        Row {
            objectName: "sent"
            visible: block.phase === "sent"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; size: 13; color: Tokens.success }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Sent"
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.DemiBold)
                color: Tokens.success
            }
        }
        Text {
            objectName: "notSent"
            visible: block.phase === "cancelled"
            anchors.verticalCenter: parent.verticalCenter
            text: "Not sent."
            font: Typography.sized(12, Font.Normal)
            color: Tokens.floatingInk(0.6)
        }
        Column {
            id: failedColumn
            objectName: "sendFailed"
            visible: block.phase === "failed"
            width: parent.width
            spacing: 8
            Row {
                spacing: 6
                Icon { name: "exclamationmark.triangle.fill"; size: 12; color: Tokens.danger }
                Text {
                    width: block.width - 20
                    text: block.failure
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(13, Font.Normal)
                    color: Tokens.danger
                }
            }
            PillButton {
                objectName: "copyMessage"
                anchors.right: parent.right
                text: "Copy message"
                systemImage: "doc.on.doc"
                onClicked: block.panel.copyMessage(block.exchangeId)
            }
        }
    }
}
