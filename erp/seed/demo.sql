-- Demo master data for either backend: one company with two automated lines, five products,
-- orders programmed for today's production day, pre-labels waiting at the scale and the
-- peripherals of workstation ESTACAO01. The session's user (and ORNIX) may run both lines.
-- Two customers' destinations separate lots on line 1: one in lots of 50 kg with samples (the
-- first box of each lot and one spread over it), one with the order's weight under control.

INSERT INTO ornix_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif) VALUES
    (1, 'Frigorífico Demonstração Ltda', 'Frigo Demo', '00.000.000/0001-91', 1234);

INSERT INTO ornix.usuario_empresa (usuario, codigo_empresa)
    SELECT 'ORNIX', 1 FROM dual;
INSERT INTO ornix.usuario_empresa (usuario, codigo_empresa)
    SELECT ora_user(), 1 FROM dual WHERE ora_user() <> 'ORNIX';

INSERT INTO ornix_pec.parametros (codigo_empresa, habilitado_ue) VALUES (1, 0);

INSERT INTO ornix_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,
                                     utiliza_controle_peca, data_producao_data_abate,
                                     modelo_rastreabilidade) VALUES
    (1, 'Mercado interno', 1, 'D', 0, 0, 'N'),
    (2, 'Exportação União Europeia', 0, 'E', 1, 0, 'B');

INSERT INTO ornix_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,
                                     utiliza_controle_peca, data_producao_data_abate,
                                     modelo_rastreabilidade, utiliza_separacao_lote,
                                     qtde_maxima_kg_lote, tempo_parada_lote, controle_lote_por_op,
                                     programado_op, utiliza_coleta_lote,
                                     coleta_primeira_caixa_lote, coleta_ultima_caixa_lote,
                                     coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote,
                                     formatacao_lote, sigla) VALUES
    (3, 'Cliente com lotes de 50 kg e amostras', 0, 'E', 0, 0, 'N', 1, 50, 0.0417, 0, 0, 1, 1,
     0, 1, 1, 'AAMMDD-PRODUTO-LOTE', 'CLA'),
    (4, 'Cliente com controle de peso por O.P', 0, 'E', 0, 0, 'N', 1, 300, 0.0417, 1, 1, 0, 0,
     0, 0, 0, NULL, 'CPO');

INSERT INTO ornix_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate,
                                   data_emissao) VALUES
    (1, 1, 3, trunc(sysdate())),
    (2, 1, 4, trunc(sysdate()));

INSERT INTO ornix_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie)
VALUES
    (10, 'Entrada de produção', 'EP'),
    (11, 'Reprocessamento', 'RP'),
    (12, 'Reclassificação', 'RC');

-- Label layouts. 1: the box label, a template layout (ZPL per printer resolution) filled from
-- its data query; 2: the error label of a failed box, an export layout whose data query reads the
-- error record (its key arrives as the box number); 3: a box label as an export layout, the older
-- form, for the offal line. The station sends ZPL templates as UTF-8 (^CI28) and export label
-- files in Latin-1 (^CI27). The data queries write their aliases without quotes, as the ERP's
-- own layouts do.
INSERT INTO ornix_ven.layout_exp (id_layout_exp, descricao, id_idioma, ativo, novo_layout, sql,
                                  layout_etiqueta, layout_etiqueta_300dpi,
                                  layout_etiqueta_600dpi) VALUES
    (1, 'Etiqueta de caixa padrão', 1, 1, 1,
     'SELECT p.descricao PRODUTO, TO_CHAR(p.codigo_produto) CODIGO, :NUMERO_CAIXA CAIXA, '
     || 'REPLACE(TO_CHAR(:PESO_LIQUIDO, ''FM99990.000''), ''.'', '','') PESO_LIQUIDO, '
     || 'REPLACE(TO_CHAR(:PESO_BRUTO, ''FM99990.000''), ''.'', '','') PESO_BRUTO, '
     || 'TO_CHAR(:DATA_PRODUCAO, ''DD/MM/YYYY'') PRODUCAO, '
     || 'TO_CHAR(:DATA_VALIDADE, ''DD/MM/YYYY'') VALIDADE, TO_CHAR(e.sif) SIF '
     || 'FROM ornix_ven.produto p JOIN ornix_fis.empresa e ON e.codigo_empresa = :CODIGO_EMPRESA '
     || 'WHERE p.codigo_produto = :CODIGO_PRODUTO',
     '^XA^CI28^PW812^LL609'
     || '^FO30,30^A0N,45,45^FD<<PRODUTO>>^FS'
     || '^FO30,90^A0N,28,28^FDProduto <<CODIGO>> - SIF <<SIF>>^FS'
     || '^FO30,135^A0N,34,34^FDPeso líquido: <<PESO_LIQUIDO>> kg^FS'
     || '^FO30,180^A0N,34,34^FDPeso bruto: <<PESO_BRUTO>> kg^FS'
     || '^FO30,235^A0N,28,28^FDProdução: <<PRODUCAO>>^FS'
     || '^FO420,235^A0N,28,28^FDValidade: <<VALIDADE>>^FS'
     || '^FO60,290^BY3^BCN,200,Y,N,N^FD<<CAIXA>>^FS'
     || '^XZ',
     '^XA^CI28^PW1218^LL914'
     || '^FO45,45^A0N,68,68^FD<<PRODUTO>>^FS'
     || '^FO45,135^A0N,42,42^FDProduto <<CODIGO>> - SIF <<SIF>>^FS'
     || '^FO45,202^A0N,51,51^FDPeso líquido: <<PESO_LIQUIDO>> kg^FS'
     || '^FO45,270^A0N,51,51^FDPeso bruto: <<PESO_BRUTO>> kg^FS'
     || '^FO45,352^A0N,42,42^FDProdução: <<PRODUCAO>>^FS'
     || '^FO630,352^A0N,42,42^FDValidade: <<VALIDADE>>^FS'
     || '^FO90,435^BY4^BCN,300,Y,N,N^FD<<CAIXA>>^FS'
     || '^XZ',
     '^XA^CI28^PW2436^LL1827'
     || '^FO90,90^A0N,135,135^FD<<PRODUTO>>^FS'
     || '^FO90,270^A0N,84,84^FDProduto <<CODIGO>> - SIF <<SIF>>^FS'
     || '^FO90,405^A0N,102,102^FDPeso líquido: <<PESO_LIQUIDO>> kg^FS'
     || '^FO90,540^A0N,102,102^FDPeso bruto: <<PESO_BRUTO>> kg^FS'
     || '^FO90,705^A0N,84,84^FDProdução: <<PRODUCAO>>^FS'
     || '^FO1260,705^A0N,84,84^FDValidade: <<VALIDADE>>^FS'
     || '^FO180,870^BY9^BCN,600,Y,N,N^FD<<CAIXA>>^FS'
     || '^XZ'),
    (2, 'Etiqueta de erro', 1, 1, 0,
     'SELECT TO_CHAR(pa.id_producao_automatica) REGISTRO, pa.mensagem_erro MENSAGEM, '
     || 'TO_CHAR(pa.data_criacao, ''DD/MM/YYYY HH24:MI:SS'') DATA, '
     || 'NVL(TO_CHAR(pa.id_pre_etiqueta), ''-'') PRE_ETIQUETA, TO_CHAR(:ID_IDIOMA) IDIOMA '
     || 'FROM ornix_pcp.producao_automatica pa '
     || 'WHERE pa.id_producao_automatica = :NUMERO_CAIXA',
     NULL, NULL, NULL),
    (3, 'Etiqueta de caixa (exportação)', 1, 1, 0,
     'SELECT p.descricao PRODUTO, :NUMERO_CAIXA CAIXA, :PESO_LIQUIDO PESO, '
     || 'TO_CHAR(:DATA_VALIDADE, ''DD/MM/YYYY'') VALIDADE '
     || 'FROM ornix_ven.produto p WHERE p.codigo_produto = :CODIGO_PRODUTO',
     NULL, NULL, NULL);

-- The records (one output line each) and fields of the export layouts: tipo 'C' a constant,
-- 'V' a column of the layout's data query; formato is a TO_CHAR mask.
INSERT INTO ornix_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo,
                                           descricao) VALUES
    (21, 2, 1, 0, 'Início'),
    (22, 2, 2, 0, 'Título'),
    (23, 2, 3, 0, 'Mensagem'),
    (24, 2, 4, 0, 'Pré-etiqueta e idioma'),
    (25, 2, 5, 0, 'Fim'),
    (31, 3, 1, 0, 'Início'),
    (32, 3, 2, 0, 'Produto'),
    (33, 3, 3, 1, 'Peso e validade'),
    (34, 3, 4, 0, 'Código de barras'),
    (35, 3, 5, 0, 'Fim');

INSERT INTO ornix_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome,
                                        tipo, conteudo, formato, tamanho,
                                        elimina_espaco_vazio) VALUES
    (211, 21, 1, 'inicio', 'C', '^XA^CI27^PW812^LL609', NULL, 0, 0),
    (221, 22, 1, 'titulo', 'C', '^FO30,30^A0N,40,40^FDCaixa rejeitada - registro ', NULL, 0, 0),
    (222, 22, 2, 'registro', 'V', 'REGISTRO', NULL, 0, 1),
    (223, 22, 3, 'data', 'C', ' ', NULL, 1, 0),
    (224, 22, 4, 'data', 'V', 'DATA', NULL, 0, 1),
    (225, 22, 5, 'fim', 'C', '^FS', NULL, 0, 0),
    (231, 23, 1, 'inicio', 'C', '^FO30,100^FB750,5,0,L^A0N,32,32^FD', NULL, 0, 0),
    (232, 23, 2, 'mensagem', 'V', 'MENSAGEM', NULL, 0, 1),
    (233, 23, 3, 'fim', 'C', '^FS', NULL, 0, 0),
    (241, 24, 1, 'inicio', 'C', '^FO30,320^A0N,28,28^FDPré-etiqueta ', NULL, 0, 0),
    (242, 24, 2, 'pre_etiqueta', 'V', 'PRE_ETIQUETA', NULL, 0, 1),
    (243, 24, 3, 'idioma', 'C', ' - idioma ', NULL, 0, 0),
    (244, 24, 4, 'idioma', 'V', 'IDIOMA', NULL, 0, 1),
    (245, 24, 5, 'fim', 'C', '^FS', NULL, 0, 0),
    (251, 25, 1, 'fim', 'C', '^XZ', NULL, 0, 0),
    (311, 31, 1, 'inicio', 'C', '^XA^CI27^PW812^LL609', NULL, 0, 0),
    (321, 32, 1, 'inicio', 'C', '^FO30,30^A0N,45,45^FD', NULL, 0, 0),
    (322, 32, 2, 'produto', 'V', 'PRODUTO', NULL, 0, 1),
    (323, 32, 3, 'fim', 'C', '^FS', NULL, 0, 0),
    (331, 33, 1, 'inicio', 'C', '^FO30,120^A0N,34,34^FD', NULL, 20, 1),
    (332, 33, 2, 'peso', 'V', 'PESO', 'FM99990D000', 10, 0),
    (333, 33, 3, 'unidade', 'C', 'kg', NULL, 4, 0),
    (334, 33, 4, 'validade', 'V', 'VALIDADE', NULL, 10, 0),
    (335, 33, 5, 'fim', 'C', '^FS', NULL, 3, 1),
    (341, 34, 1, 'inicio', 'C', '^FO60,220^BY3^BCN,200,Y,N,N^FD', NULL, 0, 0),
    (342, 34, 2, 'caixa', 'V', 'CAIXA', NULL, 0, 1),
    (343, 34, 3, 'fim', 'C', '^FS', NULL, 0, 0),
    (351, 35, 1, 'fim', 'C', '^XZ', NULL, 0, 0);

INSERT INTO ornix_mat.material (codigo_material, descricao, codigo_almoxarifado, id_layout_exp)
VALUES
    (5001, 'Carne bovina resfriada', 1, 1),
    (5002, 'Miúdos bovinos congelados', 2, 1);

INSERT INTO ornix_ven.linha (id_linha, descricao, origem) VALUES
    (1, 'Desossa bovina', 'P'),
    (2, 'Miúdos', 'M');

INSERT INTO ornix_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica,
                                 peso_embalagem_plastica) VALUES
    (1, 'Caixa de papelão 30 kg', 0.800, 0, 0),
    (2, 'Caixa plástica 20 kg', 1.000, 1, 0.300);

INSERT INTO ornix_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_barra,
                               id_linha, codigo_material, id_grupo, id_embalagem,
                               permite_peso_padrao, tipo_peso_padrao, quantidade_embalagem,
                               embalagem_individual, embalagem_coletiva, especie_volume,
                               tipo_classificacao, peso_liquido, peso_bruto, tara_producao,
                               dias_validade, calcula_validade_sobre) VALUES
    (1001, 123456, 'Contra filé resfriado', '7890000001234', 1, 5001, 10, 1,
     0, NULL, 4, 0.020, 0.050, 'CX', 'CDE', 18.000, 20.000, 0, 60, 'E'),
    (1002, 200100, 'Picanha resfriada', '7890000002002', 1, 5001, 10, 1,
     1, 'V', 6, 0.010, 0, 'CX', 'CDE', 10.000, 11.000, 0, 60, 'E'),
    (1003, 300200, 'Fígado bovino congelado', '7890000003009', 2, 5002, 20, 2,
     0, NULL, 1, 0, 0, 'CX', 'MIU', 15.000, 16.500, 0, 365, 'E'),
    (1004, 400100, 'Alcatra resfriada', '7890000004006', 1, 5001, 10, 1,
     0, NULL, 4, 0.020, 0.050, 'CX', 'CDE', 14.000, 15.000, 0, 60, 'E'),
    (1005, 400200, 'Maminha resfriada', '7890000004204', 1, 5001, 10, 1,
     0, NULL, 4, 0.020, 0.050, 'CX', 'CDE', 14.000, 15.000, 0, 60, 'E');

UPDATE ornix_ven.produto
   SET variacao_peso_padrao_minimo = 0.200, variacao_peso_padrao_maximo = 0.300
 WHERE sequencial_produto = 1002;

INSERT INTO ornix_pcp.processo (id_processo, descricao) VALUES
    (1, 'Embalagem'),
    (2, 'Pesagem final');

INSERT INTO ornix_pcp.parametros (codigo_empresa, producao, reprocessamento, reclassificacao,
                                  miudos, desossa, hora_inicio_dia, tara_carretilha,
                                  tara_gancheira, utiliza_controle_producao) VALUES
    (1, 10, 11, 12, 10, 10, trunc(sysdate()), 2.500, 0.800, 0);

INSERT INTO ornix_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa,
                                                 imprime_empresa) VALUES
    (1, '00000000', 1);

INSERT INTO ornix_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,
                                      codigo_almoxarifado_producao, fornecedor_esteira_automat,
                                      utiliza_esteira_automatizada, tipo_processo, codigo_fabrica,
                                      permite_selecionar_op, id_layout_pre_etq_erro,
                                      imprime_etiqueta_erro, timeout_pesagem,
                                      host_automatizacao, port_automatizacao) VALUES
    (1, 1, 'Linha 1 - Desossa (Torfresma)', 1, 1, 'Torfresma', 1, 'D', '7', 0, 2, 1, 7000,
     '127.0.0.1', 2000),
    (2, 1, 'Linha 2 - Miúdos (balança serial)', 1, 2, 'Serial', 1, 'M', '7', 0, 2, 0, 3000,
     NULL, NULL),
    (3, 1, 'Linha 3 - Desossa (Asuan)', 1, 1, 'Asuan', 1, 'D', '7', 0, 2, 1, 7000, NULL, NULL);

INSERT INTO ornix_pcp.usuario_linha_producao (id_linha_producao, usuario)
    SELECT id_linha_producao, u.usuario
      FROM ornix_pcp.linha_producao, ornix.usuario_empresa u;

INSERT INTO ornix_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao,
                                               id_processo, sequencia, pesagem_entrada,
                                               pesagem_saida, agrupar, imprimir_etiqueta,
                                               codigo_almoxarifado) VALUES
    (1, 1, 1, 1, 'A', 'A', 1, 1, 1),
    (2, 2, 2, 1, 'A', 'M', 1, 1, 2),
    (3, 3, 1, 1, 'A', 'A', 1, 1, 1);

INSERT INTO ornix_pcp.turno_linha_producao (id_turno, id_linha_producao, descricao, hora_inicio,
                                            hora_fim) VALUES
    (1, 1, 'Dia inteiro', '00:00', '00:00');

INSERT INTO ornix_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, id_linha_producao,
                                  id_turno, situacao, data_programacao, prioridade, operacao,
                                  origem, data_criacao) VALUES
    (101, 1, 'Desossa do dia', 1, 1, 'A', trunc(sysdate()), 1, 'P', NULL, sysdate()),
    (102, 1, 'Desossa do dia - picanha', 1, NULL, 'A', trunc(sysdate()), 2, 'P', NULL,
     sysdate()),
    (201, 1, 'Miúdos do dia', 2, NULL, 'A', trunc(sysdate()), 1, 'P', NULL, sysdate()),
    (120, 1, 'Alcatra do cliente com lotes', 1, NULL, 'A', trunc(sysdate()), 1, 'P', NULL,
     sysdate()),
    (121, 1, 'Maminha do cliente com controle por O.P', 1, NULL, 'A', trunc(sysdate()), 1, 'P',
     NULL, sysdate()),
    (122, 1, 'Maminha do cliente, começada mais cedo', 1, NULL, 'A', trunc(sysdate()), 2, 'P',
     NULL, sysdate()),
    (301, 1, 'Desossa do dia - Asuan', 3, NULL, 'A', trunc(sysdate()), 1, 'P', NULL, sysdate());

INSERT INTO ornix_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,
                                       situacao, id_processo, prioridade_producao,
                                       quantidade_produzir, tolerancia, tipo_unidade_medida,
                                       dias_validade, qtd_minima_pecas, qtd_maxima_pecas,
                                       limite_minimo_peso, limite_maximo_peso, id_idioma,
                                       sexo) VALUES
    (1011, 101, 1001, 'A', 1, 1, 50, 5, 'U', 60, 1, 6, 0, 0, 1, 'M'),
    (1021, 102, 1002, 'A', 1, 1, 500, 0, 'K', 60, 1, 8, 0, 0, 1, 'M'),
    (2011, 201, 1003, 'A', 2, 1, 40, 0, 'U', 365, 1, 2, 14.000, 17.000, 1, 'M'),
    (1201, 120, 1004, 'A', 1, 1, 60, 0, 'U', 60, 1, 6, 0, 0, 1, 'M'),
    (1211, 121, 1005, 'A', 1, 1, 40, 0, 'U', 60, 1, 6, 0, 0, 1, 'M'),
    (1221, 122, 1005, 'A', 1, 1, 40, 0, 'U', 60, 1, 6, 0, 0, 1, 'M'),
    (3011, 301, 1001, 'A', 1, 1, 50, 5, 'U', 60, 1, 6, 0, 0, 1, 'M');

UPDATE ornix_pcp.item_tabela_pcp SET id_ordem_venda = 1 WHERE id_item_tabela_pcp = 1201;
UPDATE ornix_pcp.item_tabela_pcp SET id_ordem_venda = 2
 WHERE id_item_tabela_pcp IN (1211, 1221);

INSERT INTO ornix_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp,
                                                  data_inicio, situacao, usuario) VALUES
    (1, 101, trunc(sysdate()), 'S', 'ORNIX'),
    (2, 102, trunc(sysdate()), 'S', 'ORNIX'),
    (3, 201, trunc(sysdate()), 'A', 'ORNIX'),
    (4, 120, trunc(sysdate()), 'S', 'ORNIX'),
    (5, 121, trunc(sysdate()), 'S', 'ORNIX'),
    (6, 122, trunc(sysdate()), 'S', 'ORNIX'),
    (7, 301, trunc(sysdate()), 'S', 'ORNIX');

INSERT INTO ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,
                                    id_tabela_pcp, id_item_tabela_pcp, quantidade,
                                    peso_liquido, amostra, data_criacao, usuario_criacao) VALUES
    (1234501, 1, 1001, 101, 1011, 4, 18.000, 'N', sysdate(), 'ORNIX'),
    (1234502, 1, 1001, 101, 1011, 4, 18.000, 'N', sysdate(), 'ORNIX'),
    (1234503, 1, 1001, 101, 1011, 4, 18.000, 'N', sysdate(), 'ORNIX'),
    (1234504, 1, 1002, 102, 1021, 6, 10.000, 'N', sysdate(), 'ORNIX'),
    (1234505, 1, 1002, 102, 1021, 6, 10.000, 'S', sysdate(), 'ORNIX'),
    (2234501, 2, 1003, 201, 2011, 1, 15.000, 'N', sysdate(), 'ORNIX'),
    (2234502, 2, 1003, 201, 2011, 1, 15.000, 'N', sysdate(), 'ORNIX');

-- Line 3's boxes: the Asuan controller offers them over OPC.
INSERT INTO ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,
                                    id_tabela_pcp, id_item_tabela_pcp, quantidade,
                                    peso_liquido, amostra, data_criacao, usuario_criacao)
    SELECT 3234500 + n, 3, 1001, 301, 3011, 4, 18.000, 'N', sysdate(), 'ORNIX'
      FROM (SELECT 1 n FROM dual UNION ALL SELECT 2 FROM dual UNION ALL SELECT 3 FROM dual
            UNION ALL SELECT 4 FROM dual UNION ALL SELECT 5 FROM dual UNION ALL SELECT 6 FROM dual
            UNION ALL SELECT 7 FROM dual UNION ALL SELECT 8 FROM dual UNION ALL SELECT 9 FROM dual
            UNION ALL SELECT 10 FROM dual UNION ALL SELECT 11 FROM dual
            UNION ALL SELECT 12 FROM dual) asuan;

-- The boxes of the lot-separating customers on line 1: alcatra into lots of 50 kg with samples,
-- and one maminha box of order 121, refused (ERROR_0022) while order 122, started earlier today
-- with 40 kg in a lot, still has 260 kg to weigh.
INSERT INTO ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,
                                    id_tabela_pcp, id_item_tabela_pcp, quantidade,
                                    peso_liquido, amostra, data_criacao, usuario_criacao)
    SELECT 1234505 + n, 1, 1004, 120, 1201, 4, 15.000, 'N', sysdate(), 'ORNIX'
      FROM (SELECT 1 n FROM dual UNION ALL SELECT 2 FROM dual UNION ALL SELECT 3 FROM dual
            UNION ALL SELECT 4 FROM dual UNION ALL SELECT 6 FROM dual UNION ALL SELECT 7 FROM dual
            UNION ALL SELECT 8 FROM dual UNION ALL SELECT 9 FROM dual UNION ALL SELECT 10 FROM dual
            UNION ALL SELECT 11 FROM dual UNION ALL SELECT 12 FROM dual
            UNION ALL SELECT 13 FROM dual UNION ALL SELECT 14 FROM dual
            UNION ALL SELECT 15 FROM dual) alcatra;
INSERT INTO ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,
                                    id_tabela_pcp, id_item_tabela_pcp, quantidade,
                                    peso_liquido, amostra, data_criacao, usuario_criacao) VALUES
    (1234510, 1, 1005, 121, 1211, 4, 15.000, 'N', sysdate(), 'ORNIX');

INSERT INTO ornix_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote,
                                      sequencial_produto, sequencia_lote, peso_limite_lote,
                                      peso_produzido, total_amostras, situacao)
    SELECT nextval('ornix_pcp.sq_lote_separacao'), 1, trunc(sysdate()), 1005, 1, 300, 40, 0, 'A'
      FROM dual;
INSERT INTO ornix_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, sequencial_produto,
                                    id_tabela_pcp, id_item_tabela_pcp, quantidade,
                                    peso_liquido, tara, pecas, amostra, id_lote_separacao,
                                    sequencia_etiqueta, ultima_etiqueta_lote, data_criacao,
                                    usuario_criacao)
    SELECT 1234600 + n, 1, 1005, 122, 1221, 4, 20.000, 0.930, 4, 'N', l.id_lote_separacao, n,
           0, sysdate(), 'ORNIX'
      FROM ornix_pcp.lote_separacao l,
           (SELECT 1 n FROM dual UNION ALL SELECT 2 FROM dual) caixas
     WHERE l.sequencial_produto = 1005;

INSERT INTO ornix_pcp.balanca (id_balanca, descricao_balanca, nome_modelo_balanca, rotina,
                               forma_envio_peso) VALUES
    (1, 'Toledo 9091', 'TOLEDO', 'G', 0);

INSERT INTO ornix_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,
                                         porta, porta_leitor, tipo_leitor, bits_segundos_leitor,
                                         bits_dados_leitor, bits_parada_leitor, paridade_leitor,
                                         controle_fluxo_leitor, string_inicio_leitor,
                                         string_fim_leitor, porta_impressora_1,
                                         terminal_sem_porta_serial, usa_spool_impressao_etiqueta)
VALUES
    (1, 1, 'ESTACAO01', 'TOLEDO', 'COM3', 'COM2', 'SERIAL', 9600, 8, 1, 'Nenhum', 'Nenhum',
     NULL, NULL, '127.0.0.1:9100', 0, 0);

INSERT INTO ornix_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca,
                                              id_balanca, padrao, comunicacao, porta,
                                              detectar_porta_serial, bits_segundos, bits_dados,
                                              bits_parada, paridade, controle_fluxo,
                                              inicio_string, fim_string, posicoes_peso,
                                              tamanho_string, numero_decimais,
                                              utiliza_estabilizacao_balanca, posicoes_estab,
                                              caracter_estab, tamanho_buffer) VALUES
    (1, 1, 1, 1, 'S', 'COM3', 0, 9600, 8, 1, 'Nenhum', 'Nenhum', 2, 3, 2, 6, 3, 1, 1, 'E', 0);

UPDATE ornix.config_ornix SET utiliza_rendimento = 0, versao_banco = '1-demo';

-- Every box of the demo lines prints: the order items name their layouts, and the workstation's
-- printer (the printer simulator's raw port) is a 203 dpi one.
UPDATE ornix_pcp.item_tabela_pcp SET id_layout_exp = 1
 WHERE id_item_tabela_pcp IN (1011, 1021, 1201, 1211, 1221, 3011);
UPDATE ornix_pcp.item_tabela_pcp SET id_layout_exp = 3 WHERE id_item_tabela_pcp = 2011;
UPDATE ornix_pcp.parametro_balanca SET resolucao_impressora_zebra = '1'
 WHERE id_parametro_balanca = 1;

-- What a label run that checks, records and shelves a box reads: the stores and their company,
-- how far ahead a production date may lie (3 days), the products' descriptions in the label
-- language and their units, the lot parameter of the day, the product groups, families and raw
-- materials of the yield control, cold-store shelves (contra filé: shelf numbers 1 and 2 in
-- corridors 1 and 2, three slots each; a general shelf number 9 with four), and today's
-- slaughter: two lots and the records of two carcasses (tags 0001-A and 0001-B are one carcass).
INSERT INTO ornix_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao) VALUES
    (1, 1, 'Câmara de resfriados'),
    (2, 1, 'Câmara de congelados');
UPDATE ornix_ven.produto SET codigo_almoxarifado = 1, unidade_medida = 'KG' WHERE id_linha = 1;
UPDATE ornix_ven.produto SET codigo_almoxarifado = 2, unidade_medida = 'KG' WHERE id_linha = 2;
INSERT INTO ornix_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) VALUES (1, 3);
INSERT INTO ornix_ven.produto_pcp (sequencial_produto, id_idioma, descricao)
    SELECT sequencial_produto, 1, descricao FROM ornix_ven.produto;
INSERT INTO ornix_pcp.parametro_lote (id_parametro_lote, descricao, numero_lote, operacao_lote)
VALUES (1, 'Lote do dia', '1', 'P');

INSERT INTO ornix_pcp.familia (id_familia, descricao) VALUES
    (1, 'Cortes bovinos'),
    (2, 'Miúdos bovinos');
INSERT INTO ornix_pcp.grupo (id_grupo, descricao, id_familia) VALUES
    (10, 'Cortes resfriados', 1),
    (20, 'Miúdos congelados', 2);
INSERT INTO ornix_pcp.familia_materia_prima (id_familia, codigo_material) VALUES
    (1, 5001),
    (2, 5002);

INSERT INTO ornix_pcp.prateleira (id_prateleira, numero_prateleira, corredor, sequencial_produto,
                                  descricao) VALUES
    (1, 1, 1, 1001, 'Contra filé - corredor 1'),
    (2, 2, 2, 1001, 'Contra filé - corredor 2'),
    (3, 9, 3, NULL, 'Prateleira geral');
INSERT INTO ornix_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES
    (11, 1, 1), (12, 1, 2), (13, 1, 3),
    (21, 2, 1), (22, 2, 2), (23, 2, 3),
    (31, 3, 1), (32, 3, 2), (33, 3, 3), (34, 3, 4);

INSERT INTO ornix_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_destino_abate,
                                         data_compra) VALUES
    (1, 1, 1, trunc(sysdate()));
INSERT INTO ornix_pec.lote_abate (id_lote_abate, codigo_empresa, id_ordem_compra_gado,
                                  data_abate) VALUES
    (1, 1, 1, trunc(sysdate())),
    (2, 1, 1, trunc(sysdate()));
INSERT INTO ornix_pec.registro_abate (id_registro_abate, id_lote_abate, sequencia, data_abate,
                                      sexo, codigo_empresa, cracha, imprimiu, segunda_via) VALUES
    (1, 1, 1, trunc(sysdate()), 'M', 1, '0001-A', 0, 0),
    (2, 1, 1, trunc(sysdate()), 'M', 1, '0001-B', 0, 0),
    (3, 2, 2, trunc(sysdate()), 'F', 1, '0002-A', 0, 0);

-- The workstation's OPC items for line 3 (Asuan): the controller's OPC UA endpoint and the node
-- ids of its identifier, data and acknowledge items.
UPDATE ornix_pcp.parametro_balanca SET plc_comunicacao = 'OPC UA',
       plc_tag_server = 'opc.tcp://127.0.0.1:4840', plc_tag_identificador = 'ns=1;s=Asuan.Ident',
       plc_tag_read_item1 = 'ns=1;s=Asuan.Dados', plc_tag_write_item1 = 'ns=1;s=Asuan.Ack'
 WHERE id_parametro_balanca = 1;
