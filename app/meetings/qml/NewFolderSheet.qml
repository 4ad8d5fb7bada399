import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Lumavert.Ui

// Names a new folder for one meeting: the name field, Cancel and Create.
Controls.Popup {
    id: sheet

    // MeetingsPageModel; the sheet is open while it names a folder for a meeting.
    property var model
    readonly property string meetingId: model ? model.namingId : ""
    readonly property bool creatable: !!(model && model.folderNameUsable(nameField.text))

    function create() {
        if (model)
            model.createFolder(nameField.text)
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    dim: true
    padding: 20
    contentWidth: 340
    onMeetingIdChanged: meetingId !== "" ? open() : close()
    closePolicy: Controls.Popup.CloseOnEscape
    onClosed: if (model) model.cancelNaming()
    onOpened: {
        nameField.text = ""
        nameField.takeFocus()
    }

    background: Rectangle {
        color: Tokens.canvas
        radius: 12
        border.width: 0.5
        border.color: Tokens.hairline
    }

    contentItem: Column {
        width: 340
        spacing: 12
        Text {
            objectName: "newFolderTitle"
            text: "New folder"
            textFormat: Text.PlainText
            font: Typography.sized(14, Font.DemiBold)
            color: Tokens.ink
        }
        SheetField {
            id: nameField
            objectName: "folderNameField"
            width: parent.width
            placeholder: "Name, like Clients or Hiring"
            onSubmitted: sheet.create()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            QuietButton {
                objectName: "cancelFolder"
                text: "Cancel"
                onClicked: sheet.close()
            }
            FilledButton {
                objectName: "createFolder"
                text: "Create"
                enabled: sheet.creatable
                onClicked: sheet.create()
            }
        }
    }
}
