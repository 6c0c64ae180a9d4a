#include "imaging/editor/commands/FilterCommand.h"

std::optional<TFilterKind> FilterKindFor(EditorCommand command)
{
    switch (command) {
    case EditorCommand::Degrain:
        return TFilterKind::Degrain;
    case EditorCommand::MedianFilter:
        return TFilterKind::Median;
    case EditorCommand::SharpenDialog:
        return TFilterKind::Sharpen;
    case EditorCommand::Pixelate:
        return TFilterKind::Pixelate;
    case EditorCommand::GaussianBlur:
        return TFilterKind::GaussianBlur;
    case EditorCommand::Posterize:
        return TFilterKind::Posterize;
    default:
        return std::nullopt;
    }
}
