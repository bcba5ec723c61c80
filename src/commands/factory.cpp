/*
 * Turns a command code into a command object and settles what becomes of the command that is
 * running. CreateCommand has Build make the object, links it to the window and the queue, then
 * suspends the running command beneath it or deletes that command, and queues the start event
 * last. Build asks the replaceable hook first and falls back on its own switch. The hook is the
 * state these functions share, and SetCommandBuilderHook exchanges it. Since linking follows
 * building, a constructor called here has not been given its window, queue or table entry yet.
 */
#include "commands/commands.h"

#include "editor/editorwindow.h"
#include "model/o_drawin.h"

#include "commands/d_add.h"
#include "commands/d_addspicemodel.h"
#include "commands/d_align.h"
#include "commands/d_arc.h"
#include "commands/d_assign.h"
#include "commands/d_attribute.h"
#include "commands/d_auto.h"
#include "commands/d_board.h"
#include "commands/d_bus.h"
#include "commands/d_busbreakout.h"
#include "commands/d_change.h"
#include "commands/d_circle.h"
#include "commands/d_class.h"
#include "commands/d_close.h"
#include "commands/d_connect.h"
#include "commands/d_copy.h"
#include "commands/d_cut.h"
#include "commands/d_delete.h"
#include "commands/d_description.h"
#include "routing/d_diffpairroute.h"
#include "commands/d_digitalsourcesetup.h"
#include "commands/d_dimension.h"
#include "commands/d_display.h"
#include "commands/d_drc.h"
#include "commands/d_edit.h"
#include "commands/d_editgroup.h"
#include "commands/d_erc.h"
#include "commands/d_errors.h"
#include "commands/d_export.h"
#include "routing/d_fanout.h"
#include "commands/d_filter.h"
#include "commands/d_frame.h"
#include "commands/d_gateswap.h"
#include "commands/d_generate3dmodel.h"
#include "commands/d_grid.h"
#include "commands/d_group.h"
#include "commands/d_help.h"
#include "commands/d_hole.h"
#include "commands/d_info.h"
#include "commands/d_invoke.h"
#include "commands/d_junction.h"
#include "commands/d_label.h"
#include "commands/d_launch.h"
#include "commands/d_layer.h"
#include "commands/d_lock.h"
#include "commands/d_makespice.h"
#include "commands/d_manage.h"
#include "commands/d_mark.h"
#include "routing/d_meander.h"
#include "commands/d_menu.h"
#include "commands/d_mfg.h"
#include "commands/d_mirror.h"
#include "commands/d_miter.h"
#include "commands/d_module.h"
#include "commands/d_move.h"
#include "routing/d_multiroute.h"
#include "commands/d_name.h"
#include "commands/d_net.h"
#include "commands/d_netpinbreakout.h"
#include "commands/d_newgroup.h"
#include "commands/d_open.h"
#include "commands/d_optimize.h"
#include "commands/d_package.h"
#include "commands/d_pad.h"
#include "commands/d_padarray.h"
#include "commands/d_paint.h"
#include "commands/d_paste.h"
#include "commands/d_pattern.h"
#include "commands/d_pin.h"
#include "commands/d_pinarray.h"
#include "commands/d_pinbreakout.h"
#include "commands/d_pintobus.h"
#include "commands/d_pinswap.h"
#include "commands/d_polygon.h"
#include "commands/d_polygonize.h"
#include "commands/d_port.h"
#include "commands/d_prefix.h"
#include "commands/d_print.h"
#include "commands/d_probe.h"
#include "commands/d_publishtohalcyn.h"
#include "routing/d_quickrouteairwire.h"
#include "routing/d_quickroutemulti.h"
#include "routing/d_quickroutesignal.h"
#include "commands/d_quit.h"
#include "commands/d_ratsnest.h"
#include "commands/d_rect.h"
#include "commands/d_redo.h"
#include "commands/d_remove.h"
#include "commands/d_removespice.h"
#include "commands/d_rename.h"
#include "commands/d_replace.h"
#include "commands/d_repositionattributes.h"
#include "routing/d_reroute.h"
#include "routing/d_ripup.h"
#include "commands/d_rotate.h"
#include "commands/d_run.h"
#include "commands/d_script.h"
#include "commands/d_set.h"
#include "commands/d_show.h"
#include "commands/d_signal.h"
#include "commands/d_simoptoggle.h"
#include "commands/d_simulate.h"
#include "routing/d_singleroute.h"
#include "commands/d_slice.h"
#include "commands/d_smd.h"
#include "routing/d_smoothsignal.h"
#include "commands/d_snake.h"
#include "commands/d_sourcesetup.h"
#include "commands/d_spline.h"
#include "commands/d_split.h"
#include "commands/d_synchalcyn.h"
#include "commands/d_technology.h"
#include "commands/d_text.h"
#include "commands/d_undo.h"
#include "commands/d_ungroup.h"
#include "commands/d_update.h"
#include "commands/d_use.h"
#include "commands/d_value.h"
#include "commands/d_variant.h"
#include "commands/d_via.h"
#include "commands/d_window.h"
#include "commands/d_wire.h"
#include "commands/d_write.h"

#include <utility>

namespace FactoryState {
// Returns a reference, not a copy, so that SetCommandBuilderHook can move the stored builder out
// and overwrite it in place.
cCommandBuilder& Hook()
{
  // A local static is constructed at the first call, so a hook installed while other source files
  // still initialise their globals meets a finished object.
  static cCommandBuilder hook;
  return hook;
}

// Allocates a fresh object, or returns null when neither the hook nor the switch knows the code.
// Nothing is linked or started here; that is left to CreateCommand, which also checks the range of
// the code first.
cCommand* Build(int code)
{
  // A hook may take over single codes and leave the rest: null from it means that the switch
  // decides. It therefore cannot forbid a code by returning null, as the built-in command would
  // then be made.
  if (FactoryState::Hook())
    if (cCommand* command = FactoryState::Hook()(code))
      return command;
  // Where codes share a class, either a constructor argument tells the variants apart or the case
  // labels are stacked. With stacked labels the constructor learns nothing of the code; the table
  // entry handed over by Link is still looked up by the code that was asked for. A new command
  // needs a case here and a code within FirstCommandCode and LastCommandCode.
  switch (code) {
  case cmdAdd:
    return new cCmdAdd();
  // Code and class names cross here: cmdMaptomodel makes cCmdAddSpiceModel, while cmdAddmodel
  // further down makes cCmdMakeSpice.
  case cmdMaptomodel:
    return new cCmdAddSpiceModel();
  case cmdAlign:
    return new cCmdAlign();
  case cmdArc:
    return new cCmdArc();
  case cmdAssign:
    return new cCmdAssign();
  case cmdAttribute:
    return new cCmdAttribute();
  case cmdAuto:
    return new cCmdAuto();
  case cmdBoard:
    return new cCmdBoard();
  case cmdBus:
    return new cCmdBus(0);
  // This code and the next two share one class and pass 0, 3 and 4. The numbers have a gap, so
  // they cannot be derived from the order of the cases.
  case cmdBreakoutbus:
    return new cCmdBusBreakout(0);
  case cmdBreakoutsel:
    return new cCmdBusBreakout(3);
  case cmdBreakoutsng:
    return new cCmdBusBreakout(4);
  case cmdBusfromsel:
    return new cCmdBus(1);
  case cmdChange:
    return new cCmdChange();
  case cmdCircle:
    return new cCmdCircle();
  case cmdClass:
    return new cCmdClass();
  case cmdClose:
    return new cCmdClose();
  case cmdConnect:
    return new cCmdConnect();
  case cmdCopy:
    return new cCmdCopy();
  case cmdCut:
    return new cCmdCut();
  case cmdDelete:
    return new cCmdDelete();
  case cmdDescription:
    return new cCmdDescription();
  case cmdDimension:
    return new cCmdDimension();
  case cmdDisplay:
    return new cCmdDisplay();
  case cmdDrc:
    return new cCmdDrc();
  case cmdEdit:
    return new cCmdEdit();
  case cmdEditgroup:
    return new cCmdEditGroup();
  case cmdErc:
    return new cCmdErc();
  case cmdErrors:
    return new cCmdErrors();
  case cmdExport:
    return new cCmdExport();
  case cmdFanout:
    return new cCmdFanout();
  case cmdFilter:
    return new cCmdFilter();
  case cmdFrame:
    return new cCmdFrame();
  case cmdGateswap:
    return new cCmdGateswap();
  case cmdExportstep:
    return new cCmdGenerate3DModel();
  case cmdGrid:
    return new cCmdGrid();
  case cmdGroup:
    return new cCmdGroup();
  case cmdHelp:
    return new cCmdHelp();
  case cmdHole:
    return new cCmdHole();
  case cmdInfo:
    return new cCmdInfo();
  case cmdInvoke:
    return new cCmdInvoke();
  case cmdJunction:
    return new cCmdJunction();
  case cmdLabel:
    return new cCmdLabel();
  case cmdLaunch:
    return new cCmdLaunch();
  case cmdLayer:
    return new cCmdLayer();
  case cmdLine:
  case cmdWire:
    return new cCmdWire();
  case cmdLock:
    return new cCmdLock();
  case cmdAddmodel:
    return new cCmdMakeSpice();
  // One class serves this code and the next two; the argument 0, 1 or 2 is what distinguishes them
  // at construction.
  case cmdEdit3d:
    return new cCmdManage(0);
  case cmdCustom3d:
    return new cCmdManage(1);
  case cmdOverrideremove:
    return new cCmdManage(2);
  case cmdMark:
    return new cCmdMark();
  case cmdMeander:
    return new cCmdMeander();
  case cmdMenu:
    return new cCmdMenu();
  case cmdManufacturing:
    return new cCmdMfg();
  case cmdMirror:
    return new cCmdMirror();
  case cmdMiter:
    return new cCmdMiter();
  case cmdModule:
    return new cCmdModule();
  case cmdMove:
    return new cCmdMove();
  case cmdName:
    return new cCmdName();
  case cmdNet:
    return new cCmdNet();
  case cmdNetbreakout:
    return new cCmdNetPinBreakout();
  case cmdNewgroup:
    return new cCmdNewGroup();
  case cmdOpen:
    return new cCmdOpen();
  case cmdOptimize:
    return new cCmdOptimize();
  case cmdPackage:
    return new cCmdPackage();
  case cmdPad:
    return new cCmdPad();
  // The argument is a command code too, but not the one being built: cmdPadarray passes cmdPad,
  // and cmdSmdarray passes cmdSmd to the same class.
  case cmdPadarray:
    return new cCmdPadArray(cmdPad);
  case cmdPaintroller:
    return new cCmdPaint();
  case cmdPaste:
    return new cCmdPaste();
  case cmdPattern:
    return new cCmdPattern();
  case cmdPin:
    return new cCmdPin();
  case cmdPinarray:
    return new cCmdPinArray();
  case cmdPinbreakout:
    return new cCmdPinBreakout();
  case cmdPinswap:
    return new cCmdPinswap();
  case cmdPintobus:
    return new cCmdPinToBus();
  case cmdPolygon:
    return new cCmdPolygon();
  // The plain code gets the same argument as the replacing variant, 1; the copying variant passes
  // 0.
  case cmdPolygonize:
  case cmdPolygonizeReplace:
    return new cCmdPolygonize(1);
  case cmdPolygonizeCopy:
    return new cCmdPolygonize(0);
  case cmdPort:
    return new cCmdPort();
  case cmdPrefix:
    return new cCmdPrefix();
  case cmdPrint:
    return new cCmdPrint();
  case cmdHalcynteam:
    return new cCmdPublishToHalcyn();
  case cmdQrouteairwire:
    return new cCmdQuickRouteAirWire();
  case cmdQroutesignal:
    return new cCmdQuickRouteSignal();
  case cmdQroutemulti:
    return new cCmdQuickRouteMulti();
  case cmdQroutesmooth:
    return new cCmdSmoothSignal();
  case cmdQuit:
    return new cCmdQuit();
  case cmdRatsnest:
    return new cCmdRatsnest();
  case cmdRect:
    return new cCmdRect();
  case cmdRedo:
    return new cCmdRedo();
  case cmdRemove:
    return new cCmdRemove();
  case cmdRemovemodel:
    return new cCmdRemoveSpice();
  case cmdRename:
    return new cCmdRename();
  case cmdReplace:
    return new cCmdReplace();
  case cmdReposition:
  case cmdSmash:
    return new cCmdRepositionAttributes();
  case cmdReroute:
    return new cCmdReroute();
  case cmdRipup:
    return new cCmdRipup();
  case cmdRotate:
    return new cCmdRotate();
  case cmdRoute:
    return new cCmdSingleRoute();
  case cmdRoutediff:
    return new cCmdDiffPairRoute();
  case cmdRoutemulti:
    return new cCmdMultiRoute();
  case cmdRun:
    return new cCmdRun();
  case cmdScript:
    return new cCmdScript();
  case cmdSet:
    return new cCmdSet();
  case cmdShow:
    return new cCmdShow();
  case cmdSignal:
    return new cCmdSignal();
  case cmdSimulation:
    return new cCmdSimulate();
  case cmdSimoptoggle:
    return new cCmdSimOpToggle();
  case cmdSlice:
    return new cCmdSlice();
  case cmdSmd:
    return new cCmdSmd();
  case cmdSmdarray:
    return new cCmdPadArray(cmdSmd);
  case cmdSnake:
    return new cCmdSnake();
  case cmdDsourcesetup:
    return new cCmdDigitalSourceSetup();
  case cmdSourcesetup:
    return new cCmdSourceSetup();
  case cmdSpline:
    return new cCmdSpline();
  case cmdSplit:
    return new cCmdSplit();
  case cmdHalcynsync:
  case cmdHalcynlink:
    return new cCmdSyncHalcyn();
  case cmdTechnology:
    return new cCmdTechnology();
  case cmdText:
    return new cCmdText();
  case cmdUndo:
    return new cCmdUndo();
  case cmdUngroup:
    return new cCmdUngroup();
  case cmdUpdate:
    return new cCmdUpdate();
  case cmdUse:
    return new cCmdUse();
  case cmdValue:
    return new cCmdValue();
  case cmdVariant:
    return new cCmdVariant();
  case cmdVia:
    return new cCmdVia();
  // The two probe codes differ in the text given to the constructor, "V" or "Vp".
  case cmdVprobe:
    return new cCmdProbe(QStringLiteral("V"));
  case cmdVpprobe:
    return new cCmdProbe(QStringLiteral("Vp"));
  case cmdWindow:
    return new cCmdWindow();
  case cmdWrite:
    return new cCmdWrite();
  // A code inside the range but without a case ends here, and CreateCommand hands the null on to
  // its caller.
  default:
    return nullptr;
  }
}
} // namespace FactoryState

// Returns the builder it replaces, so that a caller can put the old one back by passing it in
// again. An empty builder leaves the switch alone in charge.
cCommandBuilder SetCommandBuilderHook(cCommandBuilder hook)
{
  // The old builder has to be moved out before the assignment, which would otherwise destroy it.
  // The state the move leaves behind does not matter, as it is overwritten at once.
  cCommandBuilder previous = std::move(FactoryState::Hook());
  FactoryState::Hook() = std::move(hook);
  return previous;
}

// The running command is suspended when the new one nests and has another code; otherwise it is
// deleted, even if no command could be built. A caller must therefore not use its old pointer
// afterwards unless the command was suspended. Both window and running may be null.
cCommand* CreateCommand(CommandQueue* queue, int code, cEditorWindow* window, cCommand* running)
{
  // Both bounds are inclusive. The test comes before Build, so the hook is not asked about a code
  // outside the range.
  cCommand* command = code >= FirstCommandCode && code <= LastCommandCode ? FactoryState::Build(code) : nullptr;
  // The entry may be null even for a command that was built, for example by a hook. Such a command
  // counts as one that does not nest and replaces the running one.
  const cCommandTableEntry* record = command ? FindCommandByCode(code) : nullptr;
  const bool nests = record && (record->runFlags & rfNests);
  // Has to be read now, as running is set to null or deleted further down. It decides about the
  // group when the new command nests: over no command or over one that does not nest the group is
  // kept, over another nesting command it is not.
  const bool runningNests = running && running->GetEntry() && (running->GetEntry()->runFlags & rfNests);
  // MOVE and what nests keep the group that the previous command left.
  const bool keepGroup = code == cmdMove || (code == cmdEdit && running && running->GetCode() == cmdMove) ||
                         (nests && (!running || !runningNests));
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (command) {
    // Linking must precede QueueEvent below, because it is what gives the command its queue.
    command->Link(window, window ? window->GetDrawWindow() : nullptr, queue, record);
    // A nesting command over WIRE suspends the wire command. Started over an instance of itself it
    // fails the code test, so the earlier instance is deleted instead of piling up. A true nests
    // also guarantees that record is not null in the next line.
    if (running && running->GetCode() != code && nests) {
      running->Suspend((record->runFlags & rfTakesCanvas) != 0);
      command->SetOuterCommand(running);
      if (window)
        window->SetStatusDetail(QString());
      // Makes the delete below do nothing, so the suspended command stays alive for the new one,
      // which refers to it as its outer command.
      running = nullptr;
    }
  }
  // A command that does not nest ends the running one, and so does the same command
  // started again.
  delete running;
  // Queued after the delete, so the destructor of the old command has run before the new one is
  // asked to start.
  if (command)
    command->QueueEvent(evStart);
  // Also reached when no command was built: an unknown code ends the running command and clears
  // the remembered move.
  if (!keepGroup && drawing)
    drawing->ClearRememberedMove();
  return command;
}
