import QtQuick
import Lumavert.Ui
import Lumavert.Ask

// The notepad's answer card, stacked above its footer row: the catch-up or the answer to the
// last question, with copy and close, the thinking lines while one is made, and a failed
// question's sentence under the answer. Shows itself while the MeetingAskSection says so.
Item {
    id: card

    // MeetingAskSection.
    property QtObject section
    readonly property bool shown: !!(section && section.cardShown)

    objectName: "notepadAnswerCard"
    implicitWidth: 320
    implicitHeight: shown ? body.implicitHeight + 28 : 0
    visible: opacity > 0
    opacity: shown ? 1 : 0
    clip: true
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    Behavior on implicitHeight { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Tokens.surface
        border.width: 1
        border.color: Tokens.hairline
    }

    Column {
        id: body
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10
        transform: Translate { y: card.shown ? 0 : 16; Behavior on y { NumberAnimation { duration: 200 } } }

        Item {
            width: parent.width
            height: 20
            Text {
                objectName: "notepadAnswerTitle"
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.section ? card.section.cardTitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.ink2
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Item {
                    objectName: "notepadAnswerCopy"
                    visible: !!(card.section && card.section.answerText !== "")
                    width: 16
                    height: 16
                    Accessible.role: Accessible.Button
                    Accessible.name: "Copy"
                    Accessible.onPressAction: card.section.copyAnswer()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: card.section.copyAnswer()
                    Keys.onReturnPressed: card.section.copyAnswer()
                    FocusMark {}
                    Icon {
                        anchors.centerIn: parent
                        name: "doc.on.doc"
                        size: 13
                        color: Tokens.ink2
                    }
                    MouseArea {
                        id: copyArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.section.copyAnswer()
                    }
                    ShellToolTip {
                        shown: copyArea.containsMouse
                        text: "Copy"
                    }
                }
                Item {
                    objectName: "notepadAnswerClose"
                    width: 16
                    height: 16
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close"
                    Accessible.onPressAction: card.section.closeAnswer()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: card.section.closeAnswer()
                    Keys.onReturnPressed: card.section.closeAnswer()
                    FocusMark {}
                    Icon {
                        anchors.centerIn: parent
                        name: "chevron.down"
                        size: 13
                        color: Tokens.ink2
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.section.closeAnswer()
                    }
                }
            }
        }

        SkeletonLines {
            objectName: "notepadAnswerThinking"
            visible: !!(card.section && card.section.thinking)
            width: parent.width
        }

        Flickable {
            objectName: "notepadAnswerScroll"
            visible: !!(card.section && !card.section.thinking && card.section.answerText !== "")
            width: parent.width
            height: visible ? Math.min(220, answer.implicitHeight) : 0
            contentWidth: width
            contentHeight: answer.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            TextEdit {
                id: answer
                objectName: "notepadAnswerText"
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                text: card.section ? card.section.answerText : ""
                textFormat: TextEdit.PlainText
                horizontalAlignment: card.section && card.section.answerRightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
                font: Typography.sized(14.5, Font.Normal)
                color: Tokens.ink
                selectionColor: Tokens.selection
            }
        }

        Text {
            objectName: "notepadAnswerError"
            visible: !!(card.section && card.section.errorText !== "")
            width: parent.width
            text: card.section ? card.section.errorText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(13, Font.Normal)
            color: Tokens.dark ? Qt.rgba(255 / 255, 211 / 255, 64 / 255, 1) : Qt.rgba(144 / 255, 86 / 255, 0, 1)
        }
    }
}
