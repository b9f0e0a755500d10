-- Access control: the functions the screens register (one per action, keyed by
-- the action's tag), their groups, and which profile may use which function.
-- Profile 1 is the all-powerful profile; the installation's administrator
-- user belongs to it.

CREATE TABLE GrupoFuncoes (
  CODIGO INTEGER NOT NULL PRIMARY KEY,
  DESCRICAO VARCHAR(50)
);

-- The groups of the main menu's actions (GroupIndex of the actions).
INSERT INTO GrupoFuncoes (CODIGO, DESCRICAO) VALUES
  (3, 'Cadastros'), (4, 'Movimento'), (5, 'Relatórios'), (6, 'Configurações'),
  (7, 'Financeiro'), (10, 'Estoque'), (11, 'Menu');

-- Chave is the virtual-key code of the stored shortcut (null: none); Ctrl
-- "S" makes it Ctrl + key.
CREATE TABLE FUNCOES (
  TAG INTEGER NOT NULL PRIMARY KEY,
  DESCRICAO VARCHAR(100),
  ID_GRUPO INTEGER,
  COMENTARIO VARCHAR(500),
  Chave INTEGER,
  Ctrl VARCHAR(1)
);

-- Ativo "S" allows the function to the profile; a missing row refuses it.
CREATE TABLE PERFIL_FUNCAO (
  ID_PERFIL INTEGER NOT NULL,
  ID_FUNCAO INTEGER NOT NULL,
  Ativo VARCHAR(1),
  PRIMARY KEY (ID_PERFIL, ID_FUNCAO)
);

-- The administrators' profile is the first of a new database.
INSERT INTO PERFIL (DESCRICAO, DESCONTOITEM, DESCONTOCF, ACRESCIMOITEM, ACRESCIMOCF,
                    VALORLIMITE, FLAG_LIBERADEV, FLAG_LIBERALIM, FLAG_ESTOQUE, FLAG_PEDIDOF)
  SELECT 'ADMINISTRADOR', 100, 100, 100, 100, 100, 'S', 'S', 'N', 'N'
  WHERE NOT EXISTS (SELECT 1 FROM PERFIL);
