import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// A pop-up menu of {"title", "value"} choices, sized to its content; `chosen` carries the
// value the user picked.
Controls.ComboBox {
    id: picker
    FocusMark {}

    property var choices: []
    property var value
    property string accessibleName
    signal chosen(var value)

    model: choices
    textRole: "title"
    currentIndex: {
        for (let i = 0; i < choices.length; ++i)
            if (choices[i].value === value)
                return i
        return -1
    }
    font: Typography.sized(13, Font.Normal)
    implicitWidth: Math.max(140, metrics.advanceWidth + leftPadding + rightPadding)
    leftPadding: 12
    rightPadding: 30
    Accessible.name: accessibleName
    Accessible.onPressAction: popup.open()
    onActivated: function(index) { picker.chosen(choices[index].value) }

    TextMetrics {
        id: metrics
        font: picker.font
        text: {
            let longest = ""
            for (let i = 0; i < picker.choices.length; ++i)
                if (picker.choices[i].title.length > longest.length)
                    longest = picker.choices[i].title
            return longest
        }
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 8
        color: picker.pressed ? Tokens.selection : picker.hovered ? Tokens.group : Tokens.surface
        border.width: 1
        border.color: Tokens.hairline
    }
    contentItem: Text {
        text: picker.displayText
        textFormat: Text.PlainText
        font: picker.font
        color: Tokens.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Icon {
        x: picker.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.up.chevron.down"
        size: 12
        color: Tokens.ink2
    }
    popup: PickerList {
        picker: picker
        texts: picker.choices.map(function(choice) { return choice.title })
    }
    delegate: Controls.ItemDelegate {
        required property var modelData
        required property int index
        width: picker.width
        highlighted: picker.highlightedIndex === index
        contentItem: Text {
            text: modelData.title
            textFormat: Text.PlainText
            font: picker.font
            color: Tokens.ink
        }
    }
}
