import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui

// The double-tap choice: options of {"raw", "label", "enabled"}; a disabled one cannot be
// picked. `chosen` carries the raw value the user picked.
Controls.ComboBox {
    id: picker

    property var options: []
    property string value
    signal chosen(string raw)

    model: options
    textRole: "label"
    currentIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].raw === value)
                return i
        return -1
    }
    font: Typography.sized(13, Font.Normal)
    implicitWidth: Math.max(160, metrics.advanceWidth + leftPadding + rightPadding)
    leftPadding: 12
    rightPadding: 30
    Accessible.name: qsTr("Double tap")
    Accessible.onPressAction: popup.open()
    onActivated: function(index) {
        if (options[index].enabled)
            picker.chosen(options[index].raw)
    }

    TextMetrics {
        id: metrics
        font: picker.font
        text: {
            let longest = ""
            for (let i = 0; i < picker.options.length; ++i)
                if (picker.options[i].label.length > longest.length)
                    longest = picker.options[i].label
            return longest
        }
    }
    delegate: Controls.ItemDelegate {
        required property var modelData
        required property int index
        width: picker.popup.width
        enabled: modelData.enabled
        contentItem: Text {
            text: modelData.label
            textFormat: Text.PlainText
            font: picker.font
            color: enabled ? Tokens.ink : Tokens.ink3
        }
        background: Rectangle {
            color: parent.highlighted ? Tokens.selection : "transparent"
        }
        highlighted: picker.highlightedIndex === index
    }
    contentItem: Text {
        text: picker.displayText
        textFormat: Text.PlainText
        font: picker.font
        color: Tokens.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 28
        radius: 8
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
    indicator: Icon {
        x: picker.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.up.chevron.down"
        size: 11
        color: Tokens.ink2
    }
    popup.background: Rectangle {
        radius: 8
        color: Tokens.surface
        border.width: 0.5
        border.color: Tokens.hairline
    }
}
