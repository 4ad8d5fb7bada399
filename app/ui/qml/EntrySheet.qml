import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// The form of the small add and edit sheets: a title, the caller's fields, one error line and
// Delete, Cancel and save. It checks nothing: the caller's save decides whether it closes.
// Escape cancels; Return saves.
Popup {
    id: sheet

    property string title
    property string saveTitle
    // Empty: no error line.
    property string error
    property bool deletable: false
    default property alias fields: fieldColumn.data
    signal save()
    signal deleteRequested()

    function dismiss() { close() }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // The sheet takes the keyboard, so Escape cancels even when no field has the focus.
    focus: true
    dim: true
    padding: 24
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: Tokens.canvas
        radius: 12
        border.width: 0.5
        border.color: Tokens.hairline
    }

    contentItem: FocusScope {
        implicitWidth: form.implicitWidth
        implicitHeight: form.implicitHeight
        Keys.onReturnPressed: sheet.save()
        Keys.onEnterPressed: sheet.save()

        Column {
            id: form
            width: parent.width
            spacing: 16

            Text {
                objectName: "sheetTitle"
                text: sheet.title
                textFormat: Text.PlainText
                font: Typography.sized(17, Font.DemiBold)
                color: Tokens.ink
            }
            Column {
                id: fieldColumn
                width: parent.width
                spacing: 16
            }
            // The error line's room is kept while there is none: the sheet would grow about its
            // centre when one shows, and its fields and Save move from under the pointer.
            Item {
                width: parent.width
                height: Math.max(errorLine.implicitHeight, errorRoom.height)
                FontMetrics {
                    id: errorRoom
                    font: errorLine.font
                }
                Text {
                    id: errorLine
                    objectName: "sheetError"
                    visible: sheet.error !== ""
                    opacity: visible ? 1 : 0
                    width: parent.width
                    text: sheet.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Typography.sized(12, Font.Normal)
                    color: Tokens.danger
                    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                }
            }
            Item {
                width: parent.width
                height: buttons.implicitHeight + 4
                Text {
                    id: deleteButton
                    objectName: "sheetDelete"
                    visible: sheet.deletable
                    anchors.left: parent.left
                    anchors.verticalCenter: buttons.verticalCenter
                    text: "Delete"
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.Medium)
                    color: Tokens.danger
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: deleteArea.clicked(null)
                    activeFocusOnTab: true
                    Keys.onSpacePressed: deleteArea.clicked(null)
                    Keys.onReturnPressed: deleteArea.clicked(null)
                    FocusMark {}
                    MouseArea {
                        id: deleteArea
                        anchors.fill: parent
                        anchors.margins: -4
                        onClicked: {
                            sheet.deleteRequested()
                            sheet.close()
                        }
                    }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 8
                    QuietButton {
                        objectName: "sheetCancel"
                        text: "Cancel"
                        controlSize: "large"
                        onClicked: sheet.close()
                    }
                    PrimaryButton {
                        objectName: "sheetSave"
                        text: sheet.saveTitle
                        onClicked: sheet.save()
                    }
                }
            }
        }
    }
}
