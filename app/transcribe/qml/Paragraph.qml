import QtQuick
import Lumavert.Ui
import Lumavert.App

// One block of transcript, translation or summary: selectable, never cut short, laid out from
// the right when its first letter is of a right-to-left script.
TextEdit {
    id: paragraph

    property bool emphasis: true
    readonly property bool rightToLeft: VoicePanelText.startsRightToLeft(text)

    objectName: "paragraph"
    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    font: Typography.sized(14, Font.Normal)
    color: Tokens.floatingInk(emphasis ? 1.0 : 0.76)
    selectionColor: Tokens.selection
    horizontalAlignment: rightToLeft ? TextEdit.AlignRight : TextEdit.AlignLeft
    activeFocusOnPress: false
    // Qt Quick leaves a text block out of what a screen reader reads.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
