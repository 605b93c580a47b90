{ The CAD entry's click snippet, wrapped as an author tries it: psrun --setup-prelude cad_entry.pas ListItem2OnClick }
procedure ListItem2OnClick;
begin
RunExe('"' + ExpandEnvVars('%MYDIR%\CAD\Setup.exe') + '" ' + GetCadSetupParams(ExpandEnvVars('%LANG%')), WAIT_FOR_EXIT)
end;
