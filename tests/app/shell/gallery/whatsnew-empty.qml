import QtQuick
import Lumavert.Shell

WhatsNewView {
    width: 520
    height: 560
    model: whatsNewModel
}
