procedure Endless;
begin
  while True do;
end;
function ListItem1Visible: Boolean;
begin
  Result := not ((((FileExists(ExpandEnvVars('%MYDIR%\yes.txt')))))) or (GetText('txtA') <> '');
end;
