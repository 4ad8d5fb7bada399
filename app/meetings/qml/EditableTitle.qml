import QtQuick
import Lumavert.Ui

// A page title the user renames in place: a click turns it into a field; Return or leaving
// the field commits a changed, non-blank title, Escape cancels.
Item {
    id: editable

    property string title
    property bool renamable: true
    property bool editing: false
    signal renamed(string title)

    function startEditing() {
        if (!renamable)
            return
        field.text = title
        editing = true
        field.forceActiveFocus()
        field.selectAll()
    }
    function commit() {
        if (!editing)
            return
        editing = false
        const trimmed = field.text.trim()
        if (trimmed !== "" && trimmed !== title)
            editable.renamed(trimmed)
    }
    function cancel() {
        editing = false
    }

    implicitHeight: editing ? field.implicitHeight + 4 : shown.implicitHeight
    height: implicitHeight

    // Anchored rather than placed, so that a mirrored layout starts the title on the right.
    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: -6
        y: -2
        width: (editable.editing ? editable.width : shown.implicitWidth + pencil.width + 10) + 12
        height: editable.height + 4
        radius: 8
        color: editable.editing ? Tokens.group
            : Qt.rgba(Tokens.ink.r, Tokens.ink.g, Tokens.ink.b, mouse.containsMouse && editable.renamable ? 0.05 : 0)
        border.width: editable.editing ? 2 : 0
        border.color: Tokens.primary
    }
    Text {
        id: shown
        objectName: "title"
        anchors.left: parent.left
        visible: !editable.editing
        width: Math.min(implicitWidth, editable.width - pencil.width - 10)
        text: editable.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Typography.pageTitle
        color: Tokens.ink
    }
    Icon {
        id: pencil
        visible: !editable.editing && editable.renamable
        anchors.left: shown.right
        anchors.leftMargin: 10
        y: (shown.height - height) / 2
        name: "pencil"
        size: 17
        color: Tokens.ink3
        opacity: mouse.containsMouse ? 1 : 0
    }
    MouseArea {
        id: mouse
        anchors.left: parent.left
        visible: !editable.editing
        width: shown.width + pencil.width + 10
        height: shown.height
        hoverEnabled: editable.renamable
        cursorShape: editable.renamable ? Qt.IBeamCursor : Qt.ArrowCursor
        onClicked: editable.startEditing()
        ShellToolTip {
            shown: mouse.containsMouse && editable.renamable
            text: "Click to rename"
        }
    }
    TextEdit {
        id: field
        objectName: "titleField"
        visible: editable.editing
        width: editable.width
        font: Typography.pageTitle
        color: Tokens.ink
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        selectByMouse: true
        Accessible.role: Accessible.EditableText
        Accessible.name: "Title"
        Keys.onReturnPressed: editable.commit()
        Keys.onEnterPressed: editable.commit()
        Keys.onEscapePressed: editable.cancel()
        onActiveFocusChanged: if (!activeFocus && editable.editing) editable.commit()
    }
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
