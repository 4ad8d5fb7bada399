import QtQuick
import Lumavert.Ui

// Four key caps in a row; the chosen one sits on a marker that slides to a new choice.
Rectangle {
    id: picker

    property var keys: []
    property string selection
    signal chosen(string key)
    readonly property int segmentWidth: 72

    readonly property int selectedIndex: {
        for (let i = 0; i < keys.length; ++i)
            if (keys[i].value === selection)
                return i
        return -1
    }

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: 12
    color: Tokens.canvas
    border.width: 0.5
    border.color: Tokens.hairline
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Talk key")

    Rectangle {
        objectName: "selectionMarker"
        visible: picker.selectedIndex >= 0
        x: 3 + picker.selectedIndex * (picker.segmentWidth + 2)
        y: 3
        width: picker.segmentWidth
        height: 30
        radius: 9
        color: Tokens.primaryContainer
        border.width: 1
        border.color: Qt.rgba(Tokens.primary.r, Tokens.primary.g, Tokens.primary.b, 0.55)
        Behavior on x { SettingsMotion {} }
    }
    Row {
        id: row
        x: 3
        y: 3
        spacing: 2

        Repeater {
            model: picker.keys

            Item {
                objectName: "key-" + modelData.value
                width: picker.segmentWidth
                height: 30
                Accessible.onPressAction: picker.chosen(modelData.value)
                activeFocusOnTab: true
                Keys.onSpacePressed: picker.chosen(modelData.value)
                Keys.onReturnPressed: picker.chosen(modelData.value)
                Keys.onEnterPressed: picker.chosen(modelData.value)
                FocusMark {}
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.accessible
                Accessible.checked: modelData.value === picker.selection

                Keycap {
                    anchors.centerIn: parent
                    label: modelData.label
                    pressed: modelData.value === picker.selection
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.chosen(modelData.value)
                }
            }
        }
    }
}
