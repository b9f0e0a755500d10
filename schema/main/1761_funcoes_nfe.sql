-- The functions of the NF-e, correction-letter, number-voiding, NFC-e and
-- manifest screens: their group in the permission and shortcut trees, and
-- each function named after its screen, so that the owner can allow or
-- refuse it before anyone has opened the screen (the screens check them
-- against the logged-in profile).

INSERT INTO GrupoFuncoes (CODIGO, DESCRICAO)
  SELECT 9, 'NF-e e NFC-e' WHERE NOT EXISTS (SELECT 1 FROM GrupoFuncoes WHERE CODIGO = 9);

CREATE TABLE FUNCOES_NFE_1761 (
  TAG INTEGER NOT NULL PRIMARY KEY,
  DESCRICAO VARCHAR(100),
  -- The menu functions whose screen already let a profile reach the function.
  MENU1 INTEGER,
  MENU2 INTEGER,
  MENU3 INTEGER
);

-- 29 "NF-e Entrada", 30 "NF-e Saida" (the NF-e screen and its letters),
-- 9506 "Gerar NF-e" (the order desk's road ends in the send), 87 "NF-e
-- Inutilização", 88 "NF-e Manifesto" (also reached from "NF-e Entrada").
INSERT INTO FUNCOES_NFE_1761 (TAG, DESCRICAO, MENU1, MENU2, MENU3) VALUES
  (9501, 'NF-e: Pesquisar', 29, 30, NULL),
  (9502, 'NF-e: Detalhes', 29, 30, NULL),
  (9503, 'NF-e: Voltar', 29, 30, NULL),
  (9504, 'NF-e: Danfe', 29, 30, NULL),
  (9505, 'NF-e: Enviar Nota', 29, 30, 9506),
  (9508, 'NF-e: Cancelar', 29, 30, NULL),
  (9509, 'NF-e: Carta de Correção', 29, 30, NULL),
  (9530, 'NF-e: Excluir Nota', 29, 30, NULL),
  (9531, 'NF-e: Enviar Email', 29, 30, NULL),
  (9532, 'NF-e: Consultar', 29, 30, NULL),
  (9533, 'NF-e: Recuperar', 29, 30, NULL),
  (9534, 'NF-e: Refazer NF-e', 29, 30, NULL),
  (9535, 'NF-e: Comprov. Canc.', 29, 30, NULL),
  (9536, 'NF-e: Salvar XML', 29, 30, NULL),
  (9537, 'NF-e: Manifesto NF-E', 29, 30, NULL),
  (9538, 'NF-e: Importar', 29, 30, NULL),
  (9550, 'NF-e: Exportar Lista', 29, 30, NULL),
  (9551, 'NF-e: Imprimir Lista', 29, 30, NULL),
  (9552, 'NF-e: Nota de Devolução da Garantia', 29, 30, NULL),
  (9553, 'NF-e: Importar XML', 29, 30, NULL),
  (9554, 'NF-e: Exportar XML e PDF', 29, 30, NULL),
  (9560, 'NF-e: Nova Nota', 29, 30, NULL),
  (9561, 'NF-e: Alterar/Itens', 29, 30, NULL),
  (9520, 'CC-e: Criar Carta', 29, 30, NULL),
  (9521, 'CC-e: Reenvio', 29, 30, NULL),
  (9522, 'CC-e: Excluir Carta', 29, 30, NULL),
  (9523, 'CC-e: Visualizar Carta', 29, 30, NULL),
  (9524, 'CC-e: Enviar Email', 29, 30, NULL),
  (9510, 'Inutilização: Novo', 87, NULL, NULL),
  (9511, 'Inutilização: Alterar', 87, NULL, NULL),
  (9512, 'Inutilização: Salvar', 87, NULL, NULL),
  (9513, 'Inutilização: Cancelar', 87, NULL, NULL),
  (9514, 'Inutilização: Excluir', 87, NULL, NULL),
  (9515, 'Inutilização: Inutilizar', 87, NULL, NULL),
  (9516, 'Inutilização: Comprovante', 87, NULL, NULL),
  (9570, 'Manifesto: Manifestar', 88, 29, NULL),
  (9571, 'Manifesto: Ciência', 88, 29, NULL),
  (9572, 'Manifesto: Desconhecer', 88, 29, NULL),
  (9573, 'Manifesto: Não Realizado', 88, 29, NULL),
  -- The NFC-e screen has always checked its functions: no profile gains one.
  (98, 'NFC-e: Cancelar', NULL, NULL, NULL),
  (9540, 'NFC-e: Transmitir', NULL, NULL, NULL),
  (9541, 'NFC-e: Consultar', NULL, NULL, NULL),
  (9542, 'NFC-e: Salvar XML', NULL, NULL, NULL),
  (9543, 'NFC-e: Incluir Pagamento', NULL, NULL, NULL),
  (9544, 'NFC-e: Excluir Pagamento', NULL, NULL, NULL),
  (9545, 'NFC-e: Informar Cliente', NULL, NULL, NULL),
  (9546, 'NFC-e: Inutilizar', NULL, NULL, NULL);

-- A function a screen registered before keeps its key; it takes the group
-- and the name (no tree has ever shown group 9).
UPDATE FUNCOES SET ID_GRUPO = 9,
  DESCRICAO = (SELECT n.DESCRICAO FROM FUNCOES_NFE_1761 n WHERE n.TAG = FUNCOES.TAG)
  WHERE TAG IN (SELECT TAG FROM FUNCOES_NFE_1761);

INSERT INTO FUNCOES (TAG, DESCRICAO, ID_GRUPO)
  SELECT n.TAG, n.DESCRICAO, 9 FROM FUNCOES_NFE_1761 n
  WHERE NOT EXISTS (SELECT 1 FROM FUNCOES f WHERE f.TAG = n.TAG);

-- These screens ran every function unchecked: a profile keeps what the menu
-- function of the screen gave it, and gets nothing it could reach only
-- through the order desk's "Gerar NF-e" besides the send. Profile 1 needs
-- no row.
INSERT INTO PERFIL_FUNCAO (ID_PERFIL, ID_FUNCAO, Ativo)
  SELECT DISTINCT p.ID_PERFIL, n.TAG, 'S'
  FROM FUNCOES_NFE_1761 n
  JOIN PERFIL_FUNCAO p ON p.ID_FUNCAO IN (n.MENU1, n.MENU2, n.MENU3) AND p.Ativo = 'S'
  WHERE p.ID_PERFIL <> 1
    AND NOT EXISTS (SELECT 1 FROM PERFIL_FUNCAO x WHERE x.ID_PERFIL = p.ID_PERFIL AND x.ID_FUNCAO = n.TAG);

DROP TABLE FUNCOES_NFE_1761;
