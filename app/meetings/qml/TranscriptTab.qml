import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// The transcript: its search and copy, and every matching line
// with its speaker (a menu to rename it), its time (play from there) and its text (a pencil
// to edit it).
Column {
    id: tab

    // MeetingDetailModel.
    property var detail
    // The page's scroller, for jumps to a line.
    property Flickable flickable

    objectName: "transcriptTab"
    spacing: 12

    function showLine(index) {
        if (!flickable)
            return
        const position = tab.detail.lines.indexOf(String(index))
        // Twice: a line not made before has an estimated place until the lines around it are.
        for (let pass = 0; pass < 2; ++pass) {
            const middle = lineList.rowMiddle(position)
            if (middle < 0)
                return
            flickable.contentY = Math.max(0, Math.min(flickable.contentHeight - flickable.height,
                middle - flickable.height / 2))
        }
    }

    Rectangle {
        width: parent.width
        height: 38
        radius: 10
        color: Tokens.surface
        Icon {
            id: glass
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 14
            color: Tokens.ink3
        }
        TextInput {
            id: search
            objectName: "transcriptSearch"
            anchors.left: glass.right
            anchors.leftMargin: 8
            anchors.right: count.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            font: Typography.sized(14, Font.Normal)
            color: Tokens.ink
            clip: true
            selectByMouse: true
            text: tab.detail ? tab.detail.search : ""
            onTextEdited: tab.detail.search = text
            Accessible.role: Accessible.EditableText
            activeFocusOnTab: true
            Accessible.name: "Search the transcript"
            Text {
                anchors.fill: parent
                visible: search.text === ""
                text: "Search the transcript"
                textFormat: Text.PlainText
                font: search.font
                color: Tokens.ink3
                verticalAlignment: Text.AlignVCenter
            }
        }
        Text {
            id: count
            objectName: "searchCount"
            anchors.right: copy.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: tab.detail ? tab.detail.countText : ""
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink3
        }
        QuietButton {
            id: copy
            objectName: "copyTranscript"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            controlSize: "small"
            text: "Copy"
            onClicked: tab.detail.copyTranscript()
        }
    }

    Text {
        objectName: "noTranscript"
        visible: !!(tab.detail && tab.detail.lineCount === 0)
        text: "No transcript."
        textFormat: Text.PlainText
        font: Typography.sized(14, Font.Normal)
        color: Tokens.ink2
    }

    CardBackground {
        objectName: "transcriptCard"
        visible: !!(tab.detail && tab.detail.lineCount > 0)
        width: parent.width
        height: visible ? lineList.implicitHeight + 32 : 0
        padding: 16
        PageListView {
            id: lineList
            objectName: "lines"
            width: parent.width
            flickable: tab.flickable
            spacing: 12
            model: tab.detail ? tab.detail.lines : null
            delegate: Item {
                id: line
                required property string key
                required property int index
                required property string speaker
                required property string text
                required property string time
                required property bool you
                required property bool rightToLeft
                readonly property int lineIndex: Number(key)
                readonly property bool editing: !!(tab.detail && tab.detail.editingIndex === lineIndex)
                objectName: "line-" + key
                width: lineList.width
                height: lineBody.implicitHeight

                // The line the player is on.
                Rectangle {
                    objectName: "playingLine"
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: 6
                    color: Tokens.primaryContainer
                    opacity: tab.detail && tab.detail.playingLine === line.lineIndex ? 1 : 0
                    Behavior on opacity {
                        enabled: !Theme.reduceMotion
                        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                    }
                }
                Rectangle {
                    objectName: "flash"
                    anchors.fill: parent
                    anchors.margins: -6
                    radius: 8
                    color: Tokens.primaryContainer
                    opacity: tab.detail && tab.detail.flash === line.lineIndex ? 0.7 : 0
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                }
                Column {
                    id: lineBody
                    width: parent.width
                    spacing: 2
                    Row {
                        anchors.left: parent.left
                        spacing: 6
                        Text {
                            id: speakerLabel
                            objectName: "speaker"
                            text: line.speaker
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.DemiBold)
                            color: line.you ? Tokens.primary : Tokens.ink2
                            Accessible.role: tab.detail && tab.detail.ready ? Accessible.ButtonMenu : Accessible.StaticText
                            Accessible.name: tab.detail && tab.detail.ready ? "Speaker " + line.speaker + ", rename" : line.speaker
                            MouseArea {
                                anchors.fill: parent
                                enabled: !!(tab.detail && tab.detail.ready)
                                cursorShape: Qt.PointingHandCursor
                                onClicked: speakerMenu.popup(speakerLabel, 0, speakerLabel.height)
                            }
                            ShellMenu {
                                id: speakerMenu
                                ShellMenuItem {
                                    text: "Rename “" + line.speaker + "”…"
                                    onTriggered: tab.detail.beginRename(line.speaker)
                                }
                            }
                        }
                        Text {
                            objectName: "lineTime"
                            visible: line.time !== "" && !playFrom.visible
                            text: line.time
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink3
                        }
                        Item {
                            id: playFrom
                            objectName: "playFromHere"
                            visible: line.time !== "" && !!(tab.detail && tab.detail.canPlay)
                            width: playRow.implicitWidth
                            height: playRow.implicitHeight
                            Accessible.role: Accessible.Button
                            Accessible.name: line.time
                            Accessible.description: "Play from here"
                            Accessible.onPressAction: tab.detail.play(line.lineIndex)
                            activeFocusOnTab: visible
                            Keys.onSpacePressed: tab.detail.play(line.lineIndex)
                            Keys.onReturnPressed: tab.detail.play(line.lineIndex)
                            FocusMark {}
                            Row {
                                id: playRow
                                spacing: 3
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "play.fill"
                                    size: 9
                                    color: Tokens.primary
                                }
                                Text {
                                    text: line.time
                                    textFormat: Text.PlainText
                                    font: Typography.sized(12, Font.Normal)
                                    color: Tokens.primary
                                }
                            }
                            MouseArea {
                                id: playMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: tab.detail.play(line.lineIndex)
                            }
                            ShellToolTip {
                                shown: playMouse.containsMouse
                                text: "Play from here"
                            }
                        }
                    }
                    Item {
                        visible: !line.editing
                        width: parent.width
                        height: visible ? lineText.implicitHeight : 0
                        Text {
                            id: lineText
                            objectName: "lineText"
                            anchors.left: parent.left
                            width: parent.width - (pencil.visible ? 30 : 0)
                            text: line.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Typography.sized(14, Font.Normal)
                            color: Tokens.ink
                            // A mirrored layout turns Left into right for every line.
                            horizontalAlignment: line.rightToLeft && !LayoutMirroring.enabled
                                ? Text.AlignRight : Text.AlignLeft
                        }
                        Item {
                            id: pencil
                            objectName: "editLine"
                            visible: !!(tab.detail && tab.detail.ready)
                            anchors.right: parent.right
                            width: 22
                            height: 22
                            opacity: hover.hovered ? 1 : 0
                            Accessible.role: Accessible.Button
                            Accessible.name: "Edit line"
                            Accessible.onPressAction: tab.detail.beginEdit(line.lineIndex)
                            activeFocusOnTab: true
                            Keys.onSpacePressed: tab.detail.beginEdit(line.lineIndex)
                            Keys.onReturnPressed: tab.detail.beginEdit(line.lineIndex)
                            FocusMark {}
                            Icon {
                                anchors.centerIn: parent
                                name: "pencil"
                                size: 11
                                color: Tokens.ink2
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: tab.detail.beginEdit(line.lineIndex)
                            }
                        }
                        HoverHandler {
                            id: hover
                        }
                    }
                    Column {
                        visible: line.editing
                        width: parent.width
                        spacing: 6
                        Rectangle {
                            width: parent.width
                            height: editor.implicitHeight + 12
                            radius: 6
                            color: Tokens.group
                            border.width: 1
                            border.color: Tokens.primary
                            TextEdit {
                                id: editor
                                objectName: "lineEditor"
                                x: 8
                                y: 6
                                width: parent.width - 16
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                font: Typography.sized(14, Font.Normal)
                                color: Tokens.ink
                                text: line.editing ? tab.detail.editText : ""
                                Accessible.role: Accessible.EditableText
                                Accessible.name: "Line"
                                Keys.onReturnPressed: tab.detail.saveLine(line.lineIndex, editor.text)
                                Keys.onEscapePressed: tab.detail.cancelEdit()
                                onVisibleChanged: if (visible) Qt.callLater(editor.forceActiveFocus)
                            }
                        }
                        Row {
                            spacing: 8
                            QuietButton {
                                controlSize: "small"
                                text: "Save"
                                onClicked: tab.detail.saveLine(line.lineIndex, editor.text)
                            }
                            QuietButton {
                                controlSize: "small"
                                text: "Cancel"
                                onClicked: tab.detail.cancelEdit()
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Empty removes the line."
                                textFormat: Text.PlainText
                                font: Typography.sized(12, Font.Normal)
                                color: Tokens.ink3
                            }
                        }
                    }
                }
            }
        }
    }
    Text {
        objectName: "namesHint"
        visible: !!(tab.detail && tab.detail.ready && tab.detail.lineCount > 0)
        text: "Names are a guess. Click one to fix it."
        textFormat: Text.PlainText
        font: Typography.sized(12, Font.Normal)
        color: Tokens.ink3
    }
}
