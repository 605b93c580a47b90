var Depth: Integer;
procedure Raiser;
var S: String;
begin
  S := 'raiser';
  RaiseException(erCustomError, S);
end;
procedure Divider;
var Z: Integer;
begin
  Z := 1 div Z;
end;
procedure Reraiser;
begin
  try
    Raiser;
  except
    RaiseLastException;
  end;
end;
procedure Leaver;
begin
  try
    Exit;
  finally
    Depth := Depth + 1;
  end;
end;
procedure ThroughFinally;
var S: String;
begin
  S := 'finally';
  try
    Raiser;
  finally
    Print(S);
  end;
end;
procedure ThroughExcept;
begin
  try
    Reraiser;
  except
    Print(ExceptionParam);
    RaiseLastException;
  end;
end;
procedure TwoLevels;
begin
  try
    ThroughFinally;
  finally
    try
      Divider;
    except
      Leaver;
    end;
  end;
end;
procedure Outer;
begin
  try
    TwoLevels;
  except
    Print('caught ' + ExceptionParam);
  end;
  try
    ThroughExcept;
  except
    Leaver;
  end;
end;
